-- The students' five user-defined fields, kept on every school record
-- (STU_SCH.USER_FLD1 to USER_FLD5). StudentCustom.tef reads every record of
-- a student in the run, of any year and school: records whose fields
-- differ give a line each, identical ones one line.

ALTER TABLE STU_SCH ADD COLUMN USER_FLD1 VARCHAR(40);
ALTER TABLE STU_SCH ADD COLUMN USER_FLD2 VARCHAR(40);
ALTER TABLE STU_SCH ADD COLUMN USER_FLD3 VARCHAR(40);
ALTER TABLE STU_SCH ADD COLUMN USER_FLD4 VARCHAR(40);
ALTER TABLE STU_SCH ADD COLUMN USER_FLD5 VARCHAR(40);

-- All five filled.
UPDATE STU_SCH SET USER_FLD1 = 'Bus pass', USER_FLD2 = 'Choir', USER_FLD3 = 'Left-handed',
    USER_FLD4 = 'Twin', USER_FLD5 = 'Locker 14' WHERE STUDENT_ID = 'S1001';
-- Last year's record of S1001 with other fields: a second line for S1001.
INSERT INTO STU_SCH (STUDENT_ID, SCHOOL, START_YY, ACTIVE, USER_FLD1)
    VALUES ('S1001', '042', '2024', 'I', 'Old bus pass');
-- Only the second and the fourth, on two records that agree: one line.
UPDATE STU_SCH SET USER_FLD2 = 'Chess club', USER_FLD4 = 'O''Hara house' WHERE STUDENT_ID = 'S1002';
INSERT INTO STU_SCH (STUDENT_ID, SCHOOL, START_YY, ACTIVE, USER_FLD2, USER_FLD4)
    VALUES ('S1002', '107', '2024', 'I', 'Chess club', 'O''Hara house');
-- Filled, but not in the run.
UPDATE STU_SCH SET USER_FLD1 = 'Not in the run' WHERE STUDENT_ID = 'S1005';
