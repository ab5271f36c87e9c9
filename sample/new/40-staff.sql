-- Staff and their assignments, with the staff code tables. The staff lookup
-- holds the staff assigned to school 042 in year 25, by their full names;
-- the staff file lists every staff member of the database, whatever the
-- school. Zip keys 5001-5003 are in 50-places.sql, ethnic keys in
-- 30-student-codes.sql.

CREATE TABLE STAFF (
    PK_ID INTEGER,
    EMPLOYEE_NUMBER VARCHAR(10),
    LAST_NAME VARCHAR(40),
    FIRST_NAME VARCHAR(40),
    MIDDLE_NAME VARCHAR(40),
    PREFIX VARCHAR(10),
    SUFFIX VARCHAR(10),
    STATE_ID VARCHAR(12),
    GENDER VARCHAR(1),
    FK_ETHNIC INTEGER,
    BIRTH_DATE DATE,
    ACTIVE VARCHAR(3),
    HIRE_DATE DATE,
    LEFT_DATE DATE,
    STREET VARCHAR(60),
    STREET2 VARCHAR(60),
    FK_ZIPCODE INTEGER,
    ALT_STREET VARCHAR(60),
    ALT_STREET2 VARCHAR(60),
    FK_ALT_ZIPCODE INTEGER,
    EMAIL1 VARCHAR(60),
    EMAIL2 VARCHAR(60),
    PHONE1 VARCHAR(20),
    PHONE1_NOTES VARCHAR(60),
    PHONE2 VARCHAR(20),
    PHONE2_NOTES VARCHAR(60),
    LICENSE_NO VARCHAR(20),
    FK_LICENSURE_CHECK INTEGER,
    FK_TEACHER_TYPE INTEGER,
    ITINERANT_TCH VARCHAR(1),
    PLAN_TEAM_ID VARCHAR(10)
);

-- Columns, in order: key, employee number, last, first and middle name,
-- prefix, suffix; state id, gender, ethnic key, birth date, active status,
-- hire and leave dates; street, street 2, zip key; the alternate street,
-- street 2 and zip key; two e-mails, phone 1 and its notes, phone 2 and its
-- notes; licence number, licensure check, teacher type, itinerant flag and
-- planning team.

-- Full primary and alternate addresses (the alternate zip has no state),
-- active, a line break in each phone note.
INSERT INTO STAFF VALUES (4001, 'E-101', 'Whitfield', 'Eleanor', 'May', 'Dr.', NULL,
    'MA-88120', 'F', 2, '1978-04-12', 'A', '2009-08-24', NULL,
    '14 Harbour Road', 'Flat 2', 5001,
    '7 Pier Lane', 'Top floor', 5003,
    'e.whitfield@harbourview.example', 'eleanor.w@mail.example', '617-555-0101', 'Mornings
only', '617-555-0199', 'Mobile
evenings',
    'LIC-4471', 4601, 4401, 'N', 'PT-A');
-- Active with blanks around the status; only a street and a zip key that no
-- zip row holds; no alternate address at all; an ethnic key that no code
-- row holds; a teacher type without description.
INSERT INTO STAFF VALUES (4002, 'E-102', 'Okafor', 'Daniel', NULL, 'Mr.', 'Jr.',
    NULL, 'M', 99, NULL, ' A ', '2015-01-05', NULL,
    '3 Mill Street', NULL, 5999,
    NULL, NULL, NULL,
    'd.okafor@harbourview.example', NULL, '617-555-0102', NULL, NULL, NULL,
    NULL, NULL, 4402, 'Y', NULL);
-- Assigned twice to the school in the year. Inactive ('I'), left in
-- January; a zip without city; an alternate address of a second street
-- line and a zip alone; an apostrophe; a teacher type no row holds.
INSERT INTO STAFF VALUES (4003, 'E-103', 'Lindqvist', 'Sofia', NULL, NULL, NULL,
    'MA-77031', 'F', 3, '1990-11-30', 'I', '2018-09-01', '2026-01-31',
    '22 St John''s Way', NULL, 5002,
    NULL, 'c/o School office', 5001,
    NULL, NULL, NULL, NULL, NULL, NULL,
    'LIC-5120', NULL, 4499, NULL, NULL);
-- No name and nothing else: stored with an empty name, status empty ("N").
INSERT INTO STAFF VALUES (4004, 'E-104', NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL,
    NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- Only at the other school: still in the staff file. 'Y' is no active
-- status. A Windows-1252 letter in the street.
INSERT INTO STAFF VALUES (4005, 'E-105', 'Moreau', 'Luc', NULL, NULL, NULL,
    NULL, 'M', 1, '1985-02-14', 'Y', '2020-08-17', NULL,
    '5 Rue de l''Église', NULL, 5003,
    NULL, NULL, NULL,
    'l.moreau@lindenfield.example', NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, 4401, NULL, NULL);
-- Only last year, and left since: lower-case 'a' is not active.
INSERT INTO STAFF VALUES (4006, 'E-106', 'Patel', 'Ravi', NULL, NULL, NULL,
    NULL, 'M', 10, NULL, 'a', '2012-09-01', '2025-06-30',
    NULL, NULL, NULL,
    NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- Never assigned anywhere: in the staff file, not in the staff lookup.
INSERT INTO STAFF VALUES (4007, 'E-107', 'Quinn', 'Harper', NULL, 'Ms.', NULL,
    NULL, 'F', NULL, '2001-07-09', 'N', '2025-10-01', NULL,
    NULL, NULL, 5001,
    NULL, NULL, NULL,
    NULL, NULL, '617-555-0107', 'Substitute', NULL, NULL,
    NULL, NULL, 4401, 'Y', NULL);

CREATE TABLE STAFF_ASSIGNMENT (
    PK_ID INTEGER,
    FK_STAFF INTEGER,
    FK_SCHOOL INTEGER,
    YEAR INTEGER,
    FK_STAFF_TYPE INTEGER,
    FK_DEPARTMENT INTEGER,
    FK_HOMEROOM INTEGER
);

-- Homerooms 701-704 are in 30-student-codes.sql.
INSERT INTO STAFF_ASSIGNMENT VALUES (4101, 4001, 1, 25, 4201, 4301, 701);
-- The same assignment again under another key: a second, identical line.
INSERT INTO STAFF_ASSIGNMENT VALUES (4108, 4001, 1, 25, 4201, 4301, 701);
-- A staff type without description, a department without code, a homeroom
-- without location.
INSERT INTO STAFF_ASSIGNMENT VALUES (4102, 4002, 1, 25, 4202, 4302, 702);
-- A department of the other school: its key passes unchanged.
INSERT INTO STAFF_ASSIGNMENT VALUES (4109, 4002, 1, 25, 4201, 4303, NULL);
-- A homeroom without name: not looked up, its key passes unchanged.
INSERT INTO STAFF_ASSIGNMENT VALUES (4103, 4003, 1, 25, 4201, 4301, 703);
INSERT INTO STAFF_ASSIGNMENT VALUES (4104, 4003, 1, 25, 4202, 4302, NULL);
-- A staff type without code: not looked up.
INSERT INTO STAFF_ASSIGNMENT VALUES (4105, 4004, 1, 25, 4203, NULL, NULL);
-- The other school, and last year: not in the assignment file.
INSERT INTO STAFF_ASSIGNMENT VALUES (4106, 4005, 2, 25, 4201, NULL, 704);
INSERT INTO STAFF_ASSIGNMENT VALUES (4107, 4006, 1, 24, 4201, NULL, NULL);

CREATE TABLE STAFF_TYPE (
    PK_ID INTEGER,
    STAFF_TYPE VARCHAR(10),
    STAFF_TYPE_DESC VARCHAR(40)
);

INSERT INTO STAFF_TYPE VALUES (4201, 'TCH', 'Teacher');
INSERT INTO STAFF_TYPE VALUES (4202, 'T1', NULL);
INSERT INTO STAFF_TYPE VALUES (4203, NULL, 'Volunteer');

CREATE TABLE DEPARTMENT (
    PK_ID INTEGER,
    DEPARTMENT VARCHAR(10),
    DEPARTMENT_DESC VARCHAR(40),
    YEAR INTEGER,
    FK_SCHOOL INTEGER
);

INSERT INTO DEPARTMENT VALUES (4301, 'MATH', 'Mathematics', 25, 1);
-- No code: the description alone.
INSERT INTO DEPARTMENT VALUES (4302, NULL, 'Languages', 25, 1);
INSERT INTO DEPARTMENT VALUES (4303, 'SCI', 'Science', 25, 2);

CREATE TABLE TEACHER_TYPE (
    PK_ID INTEGER,
    TEACHER_TYPE_DESC VARCHAR(40)
);

INSERT INTO TEACHER_TYPE VALUES (4401, 'Full time');
INSERT INTO TEACHER_TYPE VALUES (4402, NULL);
