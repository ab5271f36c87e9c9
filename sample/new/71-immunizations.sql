-- Immunisation types and the students' immunisations. The types file lists
-- every type. The student table holds the records of every school and year;
-- the run writes those of its own students only (1001-1004, 1006, 1008,
-- 1011, 1012, see 20-students.sql).

CREATE TABLE IMMUNIZATION (
    PK_ID INTEGER,
    IMMUNIZATION_CODE VARCHAR(10),
    IMMUNIZATION_DESC VARCHAR(60),
    IMMUNIZATION_DISEASE VARCHAR(3)
);

-- 'I' is an immunisation, 'D' a disease the student has had.
INSERT INTO IMMUNIZATION VALUES (7801, 'MMR', 'Measles, mumps, rubella', 'I');
INSERT INTO IMMUNIZATION VALUES (7802, 'VAR', 'Chickenpox', 'D');
-- No category at all.
INSERT INTO IMMUNIZATION VALUES (7803, 'DTP', 'Diphtheria, tetanus, pertussis', NULL);
-- A lower-case 'i' and a longer code that begins with 'I': no category.
INSERT INTO IMMUNIZATION VALUES (7804, 'HEPB', 'Hepatitis B', 'i');
INSERT INTO IMMUNIZATION VALUES (7805, 'FLU', 'Influenza', 'ID');
-- Blanks around the code are trimmed ('D'); a Windows-1252 letter.
INSERT INTO IMMUNIZATION VALUES (7806, 'RUB', 'Rubéole', ' D ');

CREATE TABLE STU_IMMUNIZATION (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    FK_IMMUNIZATION INTEGER,
    IMMUNIZATION_DATE DATE,
    IMMUNIZATION_NOTES VARCHAR(400),
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40)
);

-- Two doses of one type with the same notes and user fields: one line (the
-- date is not exported).
INSERT INTO STU_IMMUNIZATION VALUES (7811, 1001, 7801, '2019-05-02', 'Given at the clinic', 'Dr. Reyes', NULL, NULL, NULL, NULL);
INSERT INTO STU_IMMUNIZATION VALUES (7812, 1001, 7801, '2020-05-04', 'Given at the clinic', 'Dr. Reyes', NULL, NULL, NULL, NULL);
-- A note over two lines is written on one.
INSERT INTO STU_IMMUNIZATION VALUES (7813, 1003, 7802, '2018-03-01', 'Had chickenpox
at age 4', NULL, NULL, NULL, NULL, NULL);
-- No note: USER_FLD2 and USER_FLD4 alone make it, joined by "; ".
INSERT INTO STU_IMMUNIZATION VALUES (7814, 1006, 7803, '2021-09-10', NULL, NULL, 'Batch 42', NULL, 'Left arm', NULL);
-- Entered after 1003's record, written before it: lines follow the student key.
INSERT INTO STU_IMMUNIZATION VALUES (7815, 1002, 7806, '2017-11-20', 'Mother''s record', NULL, NULL, NULL, NULL, NULL);
-- Students outside the run: inactive (1005), at school 107 (1009), at 042
-- last year only (1010). None of them reaches the file.
INSERT INTO STU_IMMUNIZATION VALUES (7816, 1005, 7801, '2019-05-02', 'Inactive student', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_IMMUNIZATION VALUES (7817, 1009, 7802, '2016-04-12', 'Other school', 'Dr. Osei', NULL, NULL, NULL, NULL);
INSERT INTO STU_IMMUNIZATION VALUES (7818, 1010, 7803, '2020-02-03', 'Left last year', NULL, NULL, NULL, NULL, NULL);
