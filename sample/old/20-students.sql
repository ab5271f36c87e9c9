-- Students (STU_BASE, keyed by STUDENT_ID) and their school records of a
-- start year (STU_SCH). A student is in the run when one of its records at
-- school 042 for 2025 is ACTIVE 'A' (after trimming). Students.tef and the
-- alert file take only records whose ACTIVE is exactly 'A'; the alert file
-- also needs the student's own START_YY to be the record's.
--
-- Ethnic codes and school numbers are keys of 30-student-codes.sql and
-- 10-school.sql; a key those lookups lack is written as it stands.

CREATE TABLE STU_BASE (
    STUDENT_ID VARCHAR(10),
    LAST_NAME VARCHAR(40),
    FIRST_NAME VARCHAR(40),
    MIDDLE_NAME VARCHAR(40),
    START_YY VARCHAR(4),
    NICKNAME VARCHAR(40),
    SUFFIX VARCHAR(10),
    SEX VARCHAR(1),
    BIRTH_DATE DATE,
    ORIGINAL_ENTRY_DATE DATE,
    ETHNIC VARCHAR(10),
    SECONDARY_ETHNIC VARCHAR(10),
    CURRENT_SCHOOL VARCHAR(10),
    PREVIOUS_SCHOOL VARCHAR(10),
    NEXT_SCHOOL VARCHAR(10),
    RESIDENT_SCHOOL VARCHAR(10),
    NOTES VARCHAR(200),
    STATE_STU_ID VARCHAR(20),
    PREV_STU_ID VARCHAR(20),
    EMAIL VARCHAR(60),
    GENERIC_ALERT VARCHAR(200)
);

CREATE TABLE STU_SCH (
    STUDENT_ID VARCHAR(10),
    SCHOOL VARCHAR(10),
    START_YY VARCHAR(4),
    ACTIVE VARCHAR(3),
    YR_OF_GRAD VARCHAR(4),
    ALTERNATIVE_PROGRAM VARCHAR(20)
);

-- The rows below follow the column order above:
--   STU_BASE: number, last, first, middle name, start year; nickname,
--     suffix, sex, birth date, entry date; ethnic code, second ethnic code;
--     current, previous, next, resident school; notes, state id, previous
--     id, e-mail, generic alert.
--   STU_SCH: number, school, start year, status, year of graduation,
--     alternative programme.

-- Every lookup finds its key.
INSERT INTO STU_BASE VALUES ('S1001', 'Ashford', 'Mia', 'Rose', '2025',
    'Mimi', NULL, 'F', '2014-05-02', '2019-09-04',
    'H', 'B',
    '042', '107', '107', '042',
    'Walks home', 'MA-77-1001', 'P-1001', 'mia.ashford@example.org', 'Allergic to bee stings');
INSERT INTO STU_SCH VALUES ('S1001', '042', '2025', 'A', '2032', 'None');
-- An apostrophe; every lookup misses (unknown codes and school numbers,
-- no code) but the previous school, the inactive one, which the school
-- lookup knows too; the generic alert is empty (NULL).
INSERT INTO STU_BASE VALUES ('S1002', 'O''Neill', 'Liam', NULL, '2025',
    NULL, 'Jr.', 'M', '2013-11-30', '2018-09-05',
    'X', NULL,
    '999', '215', NULL, '998',
    'Parent''s note: picks up on Fridays', 'MA-77-1002', NULL, NULL, NULL);
INSERT INTO STU_SCH VALUES ('S1002', '042', '2025', 'A', '2031', NULL);
-- Windows-1252 letters.
INSERT INTO STU_BASE VALUES ('S1003', 'Müller', 'Zoë', NULL, '2025',
    'Zoé', NULL, 'F', '2015-01-17', '2020-09-02',
    'B', NULL,
    '042', NULL, NULL, NULL,
    NULL, NULL, NULL, 'zoe.muller@example.org', 'Needs a snack at 10:00');
INSERT INTO STU_SCH VALUES ('S1003', '042', '2025', 'A', '2033', NULL);
-- Letters outside Windows-1252: the engine scripts write 'Łukasz Nowak'.
-- The student's own start year is last year's: in the run and in
-- Students.tef, but no alert line (the alert joins on both start years).
INSERT INTO STU_BASE VALUES ('S1004', 'Nowak', 'Lukasz', NULL, '2024',
    NULL, NULL, 'M', '2014-08-09', '2025-09-03',
    'H', NULL,
    '042', NULL, NULL, NULL,
    NULL, 'MA-77-1004', NULL, NULL, 'Start year of last year: no alert line');
INSERT INTO STU_SCH VALUES ('S1004', '042', '2025', 'A', NULL, NULL);
-- Inactive, padded and lower-case statuses: the padded one is in the run,
-- but not exactly 'A', so Students.tef and the alert file leave it out.
INSERT INTO STU_BASE VALUES ('S1005', 'Brooks', 'Ethan', NULL, '2025',
    NULL, NULL, 'M', '2013-02-11', '2018-09-05',
    'H', NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Inactive: never written');
INSERT INTO STU_SCH VALUES ('S1005', '042', '2025', 'I', NULL, NULL);
INSERT INTO STU_BASE VALUES ('S1006', 'Chen', 'Ava', NULL, '2025',
    NULL, NULL, 'F', '2014-03-03', '2019-09-04',
    NULL, NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Padded status: no alert line');
INSERT INTO STU_SCH VALUES ('S1006', '042', '2025', ' A ', NULL, NULL);
INSERT INTO STU_BASE VALUES ('S1007', 'Diaz', 'Noah', NULL, '2025',
    NULL, NULL, 'M', '2014-06-21', '2019-09-04',
    NULL, NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Lower-case status: never written');
INSERT INTO STU_SCH VALUES ('S1007', '042', '2025', 'a', NULL, NULL);
-- Two records in the year, one inactive and one active: one line.
INSERT INTO STU_BASE VALUES ('S1008', 'Evans', 'Grace', NULL, '2025',
    NULL, NULL, 'F', '2013-09-14', '2018-09-05',
    'B', NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Wears glasses');
INSERT INTO STU_SCH VALUES ('S1008', '042', '2025', 'I', '2031', 'Evening');
INSERT INTO STU_SCH VALUES ('S1008', '042', '2025', 'A', '2031', NULL);
-- The other school, last year, and the school without active students.
INSERT INTO STU_BASE VALUES ('S1009', 'Foster', 'Jack', NULL, '2025',
    NULL, NULL, 'M', '2010-12-01', '2016-09-06',
    'H', NULL, '107', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Other school: never written');
INSERT INTO STU_SCH VALUES ('S1009', '107', '2025', 'A', NULL, NULL);
INSERT INTO STU_BASE VALUES ('S1010', 'Garcia', 'Lily', NULL, '2024',
    NULL, NULL, 'F', '2012-04-30', '2017-09-06',
    'H', NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Last year: never written');
INSERT INTO STU_SCH VALUES ('S1010', '042', '2024', 'A', NULL, NULL);
INSERT INTO STU_BASE VALUES ('S1013', 'Ibsen', 'Kai', NULL, '2025',
    NULL, NULL, 'M', '2011-10-10', '2017-09-06',
    NULL, NULL, '215', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_SCH VALUES ('S1013', '215', '2025', 'I', NULL, NULL);
-- A line break in the notes and in the generic alert.
INSERT INTO STU_BASE VALUES ('S1011', 'Hughes', 'Anna', NULL, '2025',
    NULL, NULL, 'F', '2015-07-07', '2020-09-02',
    NULL, NULL, '042', NULL, NULL, NULL,
    'First line
second line', NULL, NULL, NULL, 'Hearing aid,
left ear');
INSERT INTO STU_SCH VALUES ('S1011', '042', '2025', 'A', NULL, NULL);
-- Two active records at 042 in the year that differ in the alternative
-- programme: two Students.tef lines, one alert line.
INSERT INTO STU_BASE VALUES ('S1015', 'Kovacs', 'Leo', NULL, '2025',
    NULL, NULL, 'M', '2014-12-24', '2019-09-04',
    'H', NULL, '042', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, 'Changed programme in January');
INSERT INTO STU_SCH VALUES ('S1015', '042', '2025', 'A', '2032', 'Day');
INSERT INTO STU_SCH VALUES ('S1015', '042', '2025', 'A', '2032', 'Evening');
