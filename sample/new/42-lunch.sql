-- Lunch status: the status codes of a school year (FOOD_STATUS), the food
-- applications of a year (FOOD_APPLICATION) with the status applied for and
-- the current one, and the students of an application's household
-- (FOOD_HOUSEHOLD_STUDENTS). Nothing here has a school: every school's rows
-- of the year are read; only the run's students reach the student file.

CREATE TABLE FOOD_STATUS (
    PK_ID INTEGER,
    STATUS VARCHAR(4),
    STATUS_DESC VARCHAR(40),
    STATUS_CATEGORY VARCHAR(10),
    STATE_CODE VARCHAR(4),
    YEAR INTEGER
);

INSERT INTO FOOD_STATUS VALUES (44001, 'F', 'Free', 'FREE', '01', 25);
INSERT INTO FOOD_STATUS VALUES (44002, 'R', 'Reduced', 'REDUCED', '02', 25);
-- Neither category nor state code.
INSERT INTO FOOD_STATUS VALUES (44003, 'P', 'Paid', NULL, NULL, 25);
-- No status code: the lookup gives the empty text for this key.
INSERT INTO FOOD_STATUS VALUES (44005, NULL, 'Pending', NULL, NULL, 25);
-- Last year's code: neither in the file nor in the lookup.
INSERT INTO FOOD_STATUS VALUES (44004, 'F', 'Free (last year)', 'FREE', '01', 24);

CREATE TABLE FOOD_APPLICATION (
    PK_ID INTEGER,
    YEAR INTEGER,
    FK_FOOD_STATUS INTEGER,
    FK_CURRENT_FOOD_STATUS INTEGER,
    TEMPORARY_STATUS VARCHAR(5),
    TEMPORARY_STATUS_END_DATE DATE,
    CURRENT_STATUS_DATE DATE
);

CREATE TABLE FOOD_HOUSEHOLD_STUDENTS (
    PK_ID INTEGER,
    FK_FOOD_APPLICATION INTEGER,
    FK_STU_BASE INTEGER
);

-- A household of two students of the run, free meals, not temporary.
INSERT INTO FOOD_APPLICATION VALUES (45001, 25, 44001, 44001, 'N', NULL, '2025-09-10');
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46001, 45001, 1001);
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46002, 45001, 1002);
-- A temporary reduced status, paid until the application is decided.
-- Student 1001 is in this application too: a second line for 1001.
INSERT INTO FOOD_APPLICATION VALUES (45002, 25, 44002, 44003, 'Y', '2025-12-31', '2025-10-01');
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46003, 45002, 1003);
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46004, 45002, 1001);
-- A status key the codes do not hold (written as the key) and '1' for
-- temporary; student 1005 is inactive and gets no line, 1006 does.
INSERT INTO FOOD_APPLICATION VALUES (45003, 25, 44999, 44999, '1', '2026-02-27', NULL);
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46005, 45003, 1005);
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46006, 45003, 1006);
-- The pending status (no code: empty) and a temporary flag that is
-- neither yes nor no (empty).
INSERT INTO FOOD_APPLICATION VALUES (45006, 25, 44005, 44005, 'maybe', NULL, NULL);
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46010, 45006, 1012);
-- A student of the other school: read, but not in the run.
INSERT INTO FOOD_APPLICATION VALUES (45005, 25, 44001, 44001, 'N', NULL, '2025-08-29');
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46008, 45005, 1009);
-- Last year's application of a student of the run: not in the file.
INSERT INTO FOOD_APPLICATION VALUES (45004, 24, 44004, 44004, 'N', NULL, '2024-09-12');
INSERT INTO FOOD_HOUSEHOLD_STUDENTS VALUES (46007, 45004, 1002);
