-- Activities of a school year (ACTIVITY_CODE) and the students' part in
-- them (STU_ACTIVITY, under the student's school record). StuActivity.tef
-- writes an activity as the section key "Act_" + its key.

CREATE TABLE ACTIVITY_CODE (
    PK_ID INTEGER,
    YEAR INTEGER,
    FK_SCHOOL INTEGER,
    ACTIVITY_CODE VARCHAR(10),
    ACTIVITY_DESC VARCHAR(40)
);

INSERT INTO ACTIVITY_CODE VALUES (37001, 25, 1, 'CHOIR', 'Choir');
INSERT INTO ACTIVITY_CODE VALUES (37002, 25, 1, 'CHESS', 'Chess club');
INSERT INTO ACTIVITY_CODE VALUES (37003, 25, 1, 'SOCCER', 'Soccer');
-- Last year's activity and another school's: no line, whoever takes part.
INSERT INTO ACTIVITY_CODE VALUES (37004, 24, 1, 'CHOIR', 'Choir');
INSERT INTO ACTIVITY_CODE VALUES (37005, 25, 2, 'ROBOT', 'Robotics');

CREATE TABLE STU_ACTIVITY (
    PK_ID INTEGER,
    FK_STU_SCHOOL INTEGER,
    FK_ACTIVITY_CODE INTEGER,
    START_DATE DATE,
    END_DATE DATE,
    USER_ACT_FLD1 VARCHAR(40),
    USER_ACT_FLD2 VARCHAR(40),
    USER_ACT_FLD3 VARCHAR(40),
    USER_ACT_FLD4 VARCHAR(40),
    USER_ACT_FLD5 VARCHAR(40)
);

-- Three activities of one student: three lines, the same student key.
-- Open (no end), closed, and without dates.
INSERT INTO STU_ACTIVITY VALUES (37101, 3001, 37001, '2025-09-10', NULL, 'Soprano', 'Front row', 'Robe 7', 'Solo', 'Captain');
INSERT INTO STU_ACTIVITY VALUES (37102, 3001, 37002, '2025-09-15', '2026-01-30', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_ACTIVITY VALUES (37103, 3001, 37003, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Only the second user field, with an apostrophe.
INSERT INTO STU_ACTIVITY VALUES (37104, 3002, 37001, '2025-10-01', '2026-06-19', NULL, 'O''Neill section', NULL, NULL, NULL);
-- Last year's and the other school's activity: no line.
INSERT INTO STU_ACTIVITY VALUES (37105, 3003, 37004, '2024-10-01', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_ACTIVITY VALUES (37106, 3003, 37005, '2025-10-01', NULL, NULL, NULL, NULL, NULL, NULL);
-- The inactive student: no line.
INSERT INTO STU_ACTIVITY VALUES (37107, 3005, 37001, '2025-09-10', NULL, NULL, NULL, NULL, NULL, NULL);
-- Student 1008: the record under the inactive school record gives no line,
-- the one under the active record does.
INSERT INTO STU_ACTIVITY VALUES (37108, 3008, 37002, '2025-09-03', '2025-12-19', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_ACTIVITY VALUES (37109, 3009, 37003, '2026-01-12', NULL, 'Goalkeeper', NULL, NULL, NULL, NULL);
