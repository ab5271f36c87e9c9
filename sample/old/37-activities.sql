-- Activities of a school (ACTIVITY_CD) and the students' part in them by
-- start year (STU_ACTIVITY). StuActivity.tef writes an activity as the
-- section key "Act_" + its code, and the dates as stored.

CREATE TABLE ACTIVITY_CD (
    SCHOOL VARCHAR(10),
    ACTIVITY_CD VARCHAR(10),
    ACTIVITY_CD_DESC VARCHAR(40)
);

INSERT INTO ACTIVITY_CD VALUES ('042', 'CHOIR', 'Choir');
INSERT INTO ACTIVITY_CD VALUES ('042', 'CHESS', 'Chess club');
-- No description: an empty name.
INSERT INTO ACTIVITY_CD VALUES ('042', 'BAND', NULL);
-- The same code at the other school, and a code of that school alone.
INSERT INTO ACTIVITY_CD VALUES ('107', 'CHOIR', 'Lindenfield choir');
INSERT INTO ACTIVITY_CD VALUES ('107', 'ROBOT', 'Robotics');

CREATE TABLE STU_ACTIVITY (
    STUDENT_ID VARCHAR(10),
    SCHOOL VARCHAR(10),
    START_YY VARCHAR(4),
    ACTIVITY_CD VARCHAR(10),
    START_DATE DATE,
    END_DATE DATE
);

-- Open, closed and undated activities of one student: three lines.
INSERT INTO STU_ACTIVITY VALUES ('S1001', '042', '2025', 'CHOIR', '2025-09-10', NULL);
INSERT INTO STU_ACTIVITY VALUES ('S1001', '042', '2025', 'CHESS', '2025-09-15', '2026-01-30');
INSERT INTO STU_ACTIVITY VALUES ('S1001', '042', '2025', 'BAND', NULL, NULL);
INSERT INTO STU_ACTIVITY VALUES ('S1002', '042', '2025', 'CHOIR', '2025-10-01', '2026-06-19');
-- No line: last year's, a code the school lacks, the other school's
-- student, and the inactive student.
INSERT INTO STU_ACTIVITY VALUES ('S1003', '042', '2024', 'CHOIR', '2024-10-01', NULL);
INSERT INTO STU_ACTIVITY VALUES ('S1004', '042', '2025', 'ROBOT', '2025-10-01', NULL);
INSERT INTO STU_ACTIVITY VALUES ('S1009', '107', '2025', 'CHOIR', '2025-09-10', NULL);
INSERT INTO STU_ACTIVITY VALUES ('S1005', '042', '2025', 'CHOIR', '2025-09-10', NULL);
