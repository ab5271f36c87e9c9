-- Teachers (TCHMASTER) and their assignments of a start year, with the
-- older department and teacher-type tables keyed by their codes; the
-- staff file reads the teachers list TEACHERS.

CREATE TABLE TCHMASTER (
    TEACHER_ID VARCHAR(10),
    TCH_EMPNUM VARCHAR(10),
    LAST_NAME VARCHAR(40),
    FIRST_NAME VARCHAR(40),
    MIDDLE_NAME VARCHAR(40),
    PREFIX VARCHAR(10),
    SUFFIX VARCHAR(10)
);

INSERT INTO TCHMASTER VALUES ('T01', 'E-101', 'Whitfield', 'Eleanor', 'May', 'Dr.', NULL);
INSERT INTO TCHMASTER VALUES ('T02', 'E-102', 'Okafor', 'Daniel', NULL, 'Mr.', 'Jr.');
INSERT INTO TCHMASTER VALUES ('T05', 'E-105', 'Moreau', 'Luc', NULL, NULL, NULL);

CREATE TABLE TCH_ASSIGNMENT (
    TEACHER_ID VARCHAR(10),
    SCHOOL VARCHAR(10),
    START_YY VARCHAR(4)
);

INSERT INTO TCH_ASSIGNMENT VALUES ('T01', '042', '2025');
INSERT INTO TCH_ASSIGNMENT VALUES ('T02', '042', '2025');
INSERT INTO TCH_ASSIGNMENT VALUES ('T05', '107', '2025');

CREATE TABLE DEPT (
    DEPARTMENT VARCHAR(10),
    DEPARTMENT_DESC VARCHAR(40),
    SCHOOL VARCHAR(10)
);

INSERT INTO DEPT VALUES ('MATH', 'Mathematics', '042');
-- No description: looks up to the empty text.
INSERT INTO DEPT VALUES ('ART', NULL, '042');
INSERT INTO DEPT VALUES ('SCI', 'Science', '107');

CREATE TABLE TCH_TYPE (
    TCH_TYPE VARCHAR(10),
    TCH_TYPE_DESC VARCHAR(40)
);

INSERT INTO TCH_TYPE VALUES ('FT', 'Full time');
INSERT INTO TCH_TYPE VALUES ('PT', 'Part time');

-- The staff file's teachers: one row per teacher, school and start year,
-- each phone kept as area code, number and extension.
CREATE TABLE TEACHERS (
    TEACHER_ID VARCHAR(10),
    FIRST_NAME VARCHAR(40),
    LAST_NAME VARCHAR(40),
    MIDDLE_NAME VARCHAR(40),
    STATE_TCH_ID VARCHAR(12),
    EMAIL VARCHAR(60),
    HIGHLY_QUALIFIED VARCHAR(1),
    DEPT VARCHAR(10),
    HOMEROOM VARCHAR(10),
    PREFIX VARCHAR(10),
    TCH_EMPNUM VARCHAR(10),
    SUFFIX VARCHAR(10),
    SEX VARCHAR(1),
    BIRTH_DATE DATE,
    ETHNIC VARCHAR(10),
    STATUS VARCHAR(3),
    LICENSE_NO VARCHAR(20),
    PHONE1_AREA_CODE VARCHAR(3),
    PHONE1 VARCHAR(10),
    PHONE1_EXTENSION VARCHAR(6),
    PHONE1_DESCRIPTION VARCHAR(20),
    PHONE2_AREA_CODE VARCHAR(3),
    PHONE2 VARCHAR(10),
    PHONE2_EXTENSION VARCHAR(6),
    PHONE2_DESCRIPTION VARCHAR(20),
    START_YY VARCHAR(4),
    SCHOOL VARCHAR(10)
);

-- Columns, in order: key, first, last and middle name, state id, e-mail,
-- highly qualified, department, homeroom, prefix, employee number, suffix,
-- sex, birth date, ethnic code, status, licence number; phone 1 as area
-- code, number, extension and description; phone 2 the same; start year
-- and school.

-- Both phones in three parts, the second with an extension.
INSERT INTO TEACHERS VALUES ('T01', 'Eleanor', 'Whitfield', 'May', 'MA-88120', 'e.whitfield@harbourview.example',
    'Y', 'MATH', '7B', 'Dr.', 'E-101', NULL, 'F', '1978-04-12', 'W', 'A', 'LIC-4471',
    '617', '5550101', NULL, 'Home', '617', '555-0199', '12', 'Mobile', '2025', '042');
-- A phone without area code, no second phone, no birth date.
INSERT INTO TEACHERS VALUES ('T02', 'Daniel', 'Okafor', NULL, NULL, 'd.okafor@harbourview.example',
    'N', 'ART', NULL, 'Mr.', 'E-102', 'Jr.', 'M', NULL, 'B', 'A', NULL,
    NULL, '5550102', NULL, 'School', NULL, NULL, NULL, NULL, '2025', '042');
-- Only in the teachers list of the year. A phone too short to lay out
-- (written as given, with a warning), a Windows-1252 letter, inactive.
INSERT INTO TEACHERS VALUES ('T03', 'Sofia', 'Lindqvist', NULL, 'MA-77031', NULL,
    NULL, NULL, '8A', NULL, 'E-103', NULL, 'F', '1990-11-30', 'H', 'I', 'LIC-5120',
    '12', '3456', NULL, 'Bjørk house', NULL, NULL, NULL, NULL, '2025', '042');
-- Last year's row of a teacher, and a teacher of the other school: not in
-- the staff file.
INSERT INTO TEACHERS VALUES ('T01', 'Eleanor', 'Whitfield', NULL, NULL, NULL,
    'N', 'SCI', NULL, NULL, 'E-101', NULL, 'F', '1978-04-12', 'W', 'A', NULL,
    '617', '5550000', NULL, 'Old number', NULL, NULL, NULL, NULL, '2024', '042');
INSERT INTO TEACHERS VALUES ('T05', 'Luc', 'Moreau', NULL, NULL, 'l.moreau@lindenfield.example',
    'Y', 'SCI', NULL, NULL, 'E-105', NULL, 'M', '1985-02-14', 'W', 'A', NULL,
    '617', '5550105', NULL, NULL, NULL, NULL, NULL, NULL, '2025', '107');
