-- Students and their enrolments: STU_BASE is the person, STU_YEAR one school
-- year of the student, STU_SCHOOL the student's record at a school in that
-- year. A student is in the run when one of its records at school 042 in
-- year 25 is ACTIVE 'A' (after trimming). Students.tef and the alert and
-- provider files take only records whose ACTIVE is exactly 'A'.
--
-- The code columns are keys of the tables in 10-school.sql (schools),
-- 15-school-day.sql and 10-school.sql (calendars), 30-student-codes.sql
-- (ethnic codes, homerooms, lockers, programmes, clusters) and
-- 40-staff.sql; a key those lookups lack is written as it stands.

CREATE TABLE STU_BASE (
    PK_ID INTEGER,
    LAST_NAME VARCHAR(40),
    FIRST_NAME VARCHAR(40),
    MIDDLE_NAME VARCHAR(40),
    STUDENT_ID VARCHAR(10),
    NICKNAME VARCHAR(40),
    SUFFIX VARCHAR(10),
    SEX VARCHAR(1),
    BIRTH_DATE DATE,
    ORIGINAL_ENTRY_DATE DATE,
    FK_ETHNIC INTEGER,
    FK_SECONDARY_ETHNIC INTEGER,
    FK_CURRENT_SCHOOL INTEGER,
    FK_PREVIOUS_SCHOOL INTEGER,
    FK_NEXT_SCHOOL INTEGER,
    FK_RESIDENT_SCHOOL INTEGER,
    NOTES VARCHAR(200),
    STATE_STU_ID VARCHAR(20),
    PREV_STU_ID VARCHAR(20),
    EMAIL VARCHAR(60),
    GENERIC_ALERT VARCHAR(200)
);

CREATE TABLE STU_YEAR (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    YEAR INTEGER
);

CREATE TABLE STU_SCHOOL (
    PK_ID INTEGER,
    FK_STU_YEAR INTEGER,
    FK_SCHOOL INTEGER,
    ACTIVE VARCHAR(3),
    FK_HOMEROOM INTEGER,
    FK_STAFF INTEGER,
    FK_SCHOOL_CALENDAR_NO INTEGER,
    FK_LOCKER INTEGER,
    FK_PROGRAM_CODE INTEGER,
    FK_CLUSTER_CODE INTEGER,
    FK_ADVANCED_PLACEMENT INTEGER,
    YR_OF_GRAD VARCHAR(4),
    ALTERNATIVE_PROGRAM VARCHAR(20)
);

-- The rows below follow the column order above:
--   STU_BASE: key, last, first, middle name; number, nickname, suffix,
--     sex, birth date, entry date; ethnic code, second ethnic code;
--     current, previous, next, resident school; notes, state id, previous
--     id, e-mail, generic alert.
--   STU_SCHOOL: key, year record, school, status; homeroom, homeroom
--     teacher, calendar, locker, programme, cluster, advanced placement;
--     year of graduation, alternative programme.

-- Active at 042 in 2025-2026. Every lookup finds its key.
INSERT INTO STU_BASE VALUES (1001, 'Ashford', 'Mia', 'Rose',
    'ST1001', 'Mimi', NULL, 'F', '2014-05-02', '2019-09-04',
    1, 2,
    1, 2, 4, 1,
    'Walks home', 'MA-77-1001', 'P-1001', 'mia.ashford@example.org', 'Allergic to bee stings');
INSERT INTO STU_YEAR VALUES (2001, 1001, 25);
INSERT INTO STU_SCHOOL VALUES (3001, 2001, 1, 'A',
    701, 4001, 101, 501, 901, 801, 951,
    '2032', 'None');

-- An apostrophe in the name. The lookups miss: another school's or last
-- year's key, or one no table holds, is written as it stands. Only the
-- next school (a number without a name) and the resident school (an
-- apostrophe) are found. The generic alert is empty (NULL).
INSERT INTO STU_BASE VALUES (1002, 'O''Neill', 'Liam', NULL,
    'ST1002', NULL, 'Jr.', 'M', '2013-11-30', '2018-09-05',
    99, 4,
    77, 88, 6, 4,
    'Parent''s note: picks up on Fridays', 'MA-77-1002', NULL, NULL, NULL);
INSERT INTO STU_YEAR VALUES (2002, 1002, 25);
INSERT INTO STU_SCHOOL VALUES (3002, 2002, 1, 'A',
    704, 4005, 104, 505, 903, 803, 952,
    '2031', NULL);

-- Windows-1252 letters. Codes without description: "(B)" and "(ART)"; a
-- homeroom without its code; a locker without a current combination.
INSERT INTO STU_BASE VALUES (1003, 'Müller', 'Zoë', 'Ångström',
    'ST1003', 'Zoé', NULL, 'F', '2015-01-17', '2020-09-02',
    3, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, 'zoe.muller@example.org', 'Needs a snack at 10:00');
INSERT INTO STU_YEAR VALUES (2003, 1003, 25);
INSERT INTO STU_SCHOOL VALUES (3003, 2003, 1, 'A',
    703, NULL, 102, 502, 902, 802, NULL,
    '2033', NULL);

-- Letters outside Windows-1252: the engine scripts write 'Łukasz Nowak'.
-- A calendar without days, a locker whose combination number is beyond 5,
-- a homeroom without a room, and an ethnic key that sorts as text.
INSERT INTO STU_BASE VALUES (1004, 'Nowak', 'Lukasz', NULL,
    'ST1004', NULL, NULL, 'M', '2014-08-09', '2025-09-03',
    10, 1,
    1, 2, NULL, 2,
    NULL, 'MA-77-1004', 'PL-5521', NULL, NULL);
INSERT INTO STU_YEAR VALUES (2004, 1004, 25);
INSERT INTO STU_SCHOOL VALUES (3004, 2004, 1, 'A',
    702, 4002, 103, 503, NULL, NULL, NULL,
    NULL, NULL);

-- Inactive: not in the run.
INSERT INTO STU_BASE VALUES (1005, 'Brooks', 'Ethan', NULL,
    'ST1005', NULL, NULL, 'M', '2013-02-11', '2018-09-05',
    2, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Inactive: never written');
INSERT INTO STU_YEAR VALUES (2005, 1005, 25);
INSERT INTO STU_SCHOOL VALUES (3005, 2005, 1, 'I',
    701, NULL, 101, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- ' A ' is trimmed to 'A': in the run, but not exactly 'A', so
-- Students.tef and the alert and provider files leave the record out.
INSERT INTO STU_BASE VALUES (1006, 'Chen', 'Ava', NULL,
    'ST1006', NULL, NULL, 'F', '2014-03-03', '2019-09-04',
    NULL, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Padded status: no alert line');
INSERT INTO STU_YEAR VALUES (2006, 1006, 25);
INSERT INTO STU_SCHOOL VALUES (3006, 2006, 1, ' A ',
    NULL, NULL, 101, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- 'a' is not 'A': not in the run.
INSERT INTO STU_BASE VALUES (1007, 'Diaz', 'Noah', NULL,
    'ST1007', NULL, NULL, 'M', '2014-06-21', '2019-09-04',
    NULL, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Lower-case status: never written');
INSERT INTO STU_YEAR VALUES (2007, 1007, 25);
INSERT INTO STU_SCHOOL VALUES (3007, 2007, 1, 'a',
    NULL, NULL, 101, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- Two records in the year, one inactive and one active: in the run, one
-- line from the active record (homeroom 8A).
INSERT INTO STU_BASE VALUES (1008, 'Evans', 'Grace', NULL,
    'ST1008', NULL, NULL, 'F', '2013-09-14', '2018-09-05',
    2, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Wears glasses');
INSERT INTO STU_YEAR VALUES (2008, 1008, 25);
INSERT INTO STU_SCHOOL VALUES (3008, 2008, 1, 'I',
    701, NULL, 101, NULL, NULL, NULL, NULL,
    '2031', NULL);
INSERT INTO STU_SCHOOL VALUES (3009, 2008, 1, 'A',
    702, NULL, 101, NULL, NULL, NULL, NULL,
    '2031', NULL);

-- Active at the other school, 107.
INSERT INTO STU_BASE VALUES (1009, 'Foster', 'Jack', NULL,
    'ST1009', NULL, NULL, 'M', '2010-12-01', '2016-09-06',
    1, NULL,
    2, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Other school: never written');
INSERT INTO STU_YEAR VALUES (2009, 1009, 25);
INSERT INTO STU_SCHOOL VALUES (3010, 2009, 2, 'A',
    704, NULL, 104, 505, NULL, 803, NULL,
    NULL, NULL);

-- Active at 042 last year only.
INSERT INTO STU_BASE VALUES (1010, 'Garcia', 'Lily', NULL,
    'ST1010', NULL, NULL, 'F', '2012-04-30', '2017-09-06',
    1, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Last year: never written');
INSERT INTO STU_YEAR VALUES (2010, 1010, 24);
INSERT INTO STU_SCHOOL VALUES (3011, 2010, 1, 'A',
    701, NULL, 105, 506, 903, NULL, NULL,
    NULL, NULL);

-- A TAB in the last name and a line break in the first name; a line break
-- in the generic alert; a locker with neither number nor description.
INSERT INTO STU_BASE VALUES (1011, 'Hughes	Smith', 'Anna
Maria', NULL,
    'ST1011', NULL, NULL, 'F', '2015-07-07', '2020-09-02',
    NULL, NULL,
    1, NULL, NULL, NULL,
    'First line
second line', NULL, NULL, NULL, 'Hearing aid,
left ear');
INSERT INTO STU_YEAR VALUES (2011, 1011, 25);
INSERT INTO STU_SCHOOL VALUES (3012, 2011, 1, 'A',
    NULL, NULL, 101, 504, NULL, NULL, NULL,
    NULL, NULL);

-- No name parts at all, nothing but keys; the generic alert is blanks only.
INSERT INTO STU_BASE VALUES (1012, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL,
    NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, '   ');
INSERT INTO STU_YEAR VALUES (2012, 1012, 25);
INSERT INTO STU_SCHOOL VALUES (3013, 2012, 1, 'A',
    NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- At the inactive school 215 and at O'Brien Academy.
INSERT INTO STU_BASE VALUES (1013, 'Ibsen', 'Kai', NULL,
    'ST1013', NULL, NULL, 'M', '2011-10-10', '2017-09-06',
    NULL, NULL,
    3, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_YEAR VALUES (2013, 1013, 25);
INSERT INTO STU_SCHOOL VALUES (3014, 2013, 3, 'A',
    NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL);
INSERT INTO STU_BASE VALUES (1014, 'Jansen', 'Emma', NULL,
    'ST1014', NULL, NULL, 'F', '2012-02-29', '2017-09-06',
    NULL, NULL,
    4, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_YEAR VALUES (2014, 1014, 25);
INSERT INTO STU_SCHOOL VALUES (3015, 2014, 4, 'A',
    NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- Two active records at 042 under one year record, moved from homeroom 7B
-- to 8A: two Students.tef lines; one line where the records do not differ
-- in what a file selects (alerts, providers).
INSERT INTO STU_BASE VALUES (1015, 'Kovacs', 'Leo', NULL,
    'ST1015', NULL, NULL, 'M', '2014-12-24', '2019-09-04',
    2, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Moved homeroom in January');
INSERT INTO STU_YEAR VALUES (2015, 1015, 25);
INSERT INTO STU_SCHOOL VALUES (3016, 2015, 1, 'A',
    701, 4001, 101, NULL, NULL, NULL, NULL,
    '2032', NULL);
INSERT INTO STU_SCHOOL VALUES (3017, 2015, 1, 'A',
    702, 4002, 101, NULL, NULL, NULL, NULL,
    '2032', NULL);

-- Two year records for 2025-2026 (left in October, came back in
-- November), each with an active record at 042: a file that selects the
-- year record gives the student two lines (the same twice in
-- Students.tef), the alert file two notes with keys of their own.
INSERT INTO STU_BASE VALUES (1016, 'Larsen', 'Ida', NULL,
    'ST1016', NULL, NULL, 'F', '2013-06-06', '2018-09-05',
    NULL, NULL,
    1, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Re-enrolled in November');
INSERT INTO STU_YEAR VALUES (2016, 1016, 25);
INSERT INTO STU_SCHOOL VALUES (3018, 2016, 1, 'A',
    701, NULL, 101, NULL, NULL, NULL, NULL,
    '2031', NULL);
INSERT INTO STU_YEAR VALUES (2017, 1016, 25);
INSERT INTO STU_SCHOOL VALUES (3019, 2017, 1, 'A',
    701, NULL, 101, NULL, NULL, NULL, NULL,
    '2031', NULL);
