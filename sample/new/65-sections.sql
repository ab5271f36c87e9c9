-- Sections (classes), their meetings and the students' schedules in them.
-- A section belongs to a school's course (67-courses.sql); a meeting gives
-- its period (15-school-day.sql), term (61-semesters.sql), room
-- (35-rooms.sql), teacher and other instructor (staff of 40-staff.sql: 4001-4004 are on school 042's
-- staff this year, 4005 only at the other school, 4006 only last year).
-- Period attendance (90-attendance.sql) reads meetings 13001 and 13002 and
-- schedule rows 15001-15004 through their detail rows.

CREATE TABLE SECTION (
    PK_ID INTEGER,
    SECTION VARCHAR(10),
    FK_COURSE INTEGER,
    WEIGHT NUMERIC(4,2),
    SHORT_NAME VARCHAR(20),
    DURATION INTEGER,
    CLASS_TYPE VARCHAR(10)
);

-- Sections.tef holds every section, whatever its course's school or year.
INSERT INTO SECTION VALUES (14001, '01', 17001, 1, 'Math 7', 2, 'REG');
-- A fractional weight is written as a whole number.
INSERT INTO SECTION VALUES (14002, '01', 17002, 1.5, 'Français 7', 1, 'REG');
-- A second section of a course, without meetings and without details.
INSERT INTO SECTION VALUES (14003, '02', 17001, NULL, NULL, NULL, NULL);
-- Its course has no calendar: not in the section calendar.
INSERT INTO SECTION VALUES (14004, '01', 17003, 1, 'Math lab', 1, 'LAB');
-- Its course's calendar (103) is not in the calendar file: its number is
-- written instead.
INSERT INTO SECTION VALUES (14005, '01', 17004, 0.5, 'Choir', 1, 'ELECT');
-- Sections of the other school's and of last year's courses: in
-- Sections.tef only.
INSERT INTO SECTION VALUES (14006, '01', 17005, 1, 'Biology', 2, 'REG');
INSERT INTO SECTION VALUES (14007, '01', 17006, 1, 'Math 6', 2, 'REG');

CREATE TABLE MEETS (
    PK_ID INTEGER,
    FK_SECTION INTEGER,
    SUB_SECTION VARCHAR(4),
    FK_PERIOD INTEGER,
    FK_SEMESTER INTEGER,
    DAYS VARCHAR(10),
    FK_ROOM INTEGER,
    FK_STAFF INTEGER,
    FK_OTHER_INSTR_ID INTEGER
);

-- Known period, term and room; the other instructor is on the staff.
INSERT INTO MEETS VALUES (13001, 14001, 'A', 10102, 6101, 'MWF', 35001, 4001, 4002);
-- The other instructor teaches only at the other school: written empty.
INSERT INTO MEETS VALUES (13002, 14002, NULL, 10103, 6102, 'TR', 35002, 4003, 4005);
-- The section's second meeting, without a room; the other instructor was
-- on the staff only last year: written empty.
INSERT INTO MEETS VALUES (13003, 14001, 'B', 10101, 6103, 'TR', NULL, 4001, 4006);
-- Period and term ids no lookup holds and the other school's room: written
-- as they are. No other instructor.
INSERT INTO MEETS VALUES (13004, 14002, 'C', 10999, 6999, 'F', 35006, 4003, NULL);
-- Only students of the other school and of last year are scheduled here:
-- not in the meetings file.
INSERT INTO MEETS VALUES (13005, 14004, NULL, 10102, 6101, 'MW', 35001, 4002, NULL);
-- Only an inactive student is scheduled here: in the meetings file all the
-- same. A term and a room without a name (written empty) and, as other
-- instructor, a staff member without a name (on the staff: written).
INSERT INTO MEETS VALUES (13006, 14005, NULL, 10104, 6104, 'M', 35003, 4002, 4004);
-- A meeting without a section, in last year's term (not in the lookup).
INSERT INTO MEETS VALUES (13007, NULL, NULL, 10102, 6106, 'W', NULL, 4001, NULL);
-- The same values as 13001 in every written field: one line for both.
INSERT INTO MEETS VALUES (13008, 14001, 'A', 10102, 6101, 'MWF', 35001, 4001, 4002);

-- A student's place in a class meeting, through the student's school record.
CREATE TABLE STU_SCHEDULE (
    PK_ID INTEGER,
    FK_STU_SCHOOL INTEGER,
    FK_MEETS INTEGER
);

INSERT INTO STU_SCHEDULE VALUES (15001, 3001, 13001);
INSERT INTO STU_SCHEDULE VALUES (15002, 3002, 13002);
-- An inactive student: the meeting counts, the student's schedule is not
-- written.
INSERT INTO STU_SCHEDULE VALUES (15003, 3005, 13001);
-- The second, active record of student 1008.
INSERT INTO STU_SCHEDULE VALUES (15004, 3009, 13002);
-- Student 1001 in both meetings of section 14001: two equal lines.
INSERT INTO STU_SCHEDULE VALUES (15005, 3001, 13003);
-- Student 1003 twice in one meeting: one line.
INSERT INTO STU_SCHEDULE VALUES (15006, 3003, 13004);
INSERT INTO STU_SCHEDULE VALUES (15007, 3003, 13004);
-- A student of the other school and a record of last year: no line.
INSERT INTO STU_SCHEDULE VALUES (15008, 3010, 13005);
INSERT INTO STU_SCHEDULE VALUES (15009, 3011, 13005);
INSERT INTO STU_SCHEDULE VALUES (15010, 3005, 13006);
-- A meeting that does not exist: no line.
INSERT INTO STU_SCHEDULE VALUES (15011, 3002, 13999);
-- A meeting without a section: an empty section in the student's line.
INSERT INTO STU_SCHEDULE VALUES (15012, 3006, 13007);
-- Status 'a' is not in the run: no line for the student.
INSERT INTO STU_SCHEDULE VALUES (15013, 3007, 13002);
INSERT INTO STU_SCHEDULE VALUES (15014, 3002, 13008);

-- One line of a schedule on one day, tied to that day's attendance record.
CREATE TABLE STU_SCHEDULE_DETAIL (
    PK_ID INTEGER,
    FK_STU_SCHEDULE INTEGER,
    FK_STU_ATTENDANCE INTEGER
);

INSERT INTO STU_SCHEDULE_DETAIL VALUES (16001, 15001, 9101);
INSERT INTO STU_SCHEDULE_DETAIL VALUES (16002, 15002, 9102);
INSERT INTO STU_SCHEDULE_DETAIL VALUES (16003, 15003, 9104);
INSERT INTO STU_SCHEDULE_DETAIL VALUES (16004, 15004, 9107);
