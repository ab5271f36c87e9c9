-- Medications (MEDICATION) and the students' medications (STU_MEDICATION):
-- those in force on the run's day become medical conditions with a note
-- composed of type, description, dosage, frequency, authorisation,
-- allergies, notes and user fields, each labelled only after a part that is
-- not empty. Neither school nor year limits them; only the run's students
-- are written. The whole-run tests run on 2026-03-16 and 2026-03-17.

CREATE TABLE MEDICATION (
    PK_ID INTEGER,
    MEDICATION_CODE VARCHAR(10),
    MEDICATION_DESC VARCHAR(60)
);

INSERT INTO MEDICATION VALUES (30001, 'ALB', 'Albuterol inhaler');
INSERT INTO MEDICATION VALUES (30002, 'IBU', 'Ibuprofen');
-- No description: the note starts with what follows.
INSERT INTO MEDICATION VALUES (30003, 'UNK', NULL);
INSERT INTO MEDICATION VALUES (30004, 'MPH', 'Methylphenidate');

CREATE TABLE STU_MEDICATION (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    FK_MEDICATION INTEGER,
    START_DATE DATE,
    END_DATE DATE,
    MEDICATION_TYPE VARCHAR(20),
    DOSAGE VARCHAR(20),
    FREQUENCY VARCHAR(20),
    AUTHORIZED_BY VARCHAR(40),
    AUTHORIZATION_DATE DATE,
    ALLERGIES VARCHAR(60),
    MEDICATION_NOTES VARCHAR(200),
    USER_FLD1 VARCHAR(20),
    USER_FLD2 VARCHAR(20),
    USER_FLD3 VARCHAR(20),
    USER_FLD4 VARCHAR(20),
    USER_FLD5 VARCHAR(20)
);

-- The rows follow the column order: key, student, medication, start, end;
-- type, dosage, frequency, authorised by, on; allergies, notes; user fields.

-- Every part of the note, no dates.
INSERT INTO STU_MEDICATION VALUES (31001, 1001, 30001, NULL, NULL,
    'Prescription', '2 puffs', 'As needed', 'Dr. Patel', '2025-09-01',
    'Penicillin', 'Kept in the office', 'U1', 'U2', 'U3', 'U4', 'U5');
-- Ended yesterday: never written.
INSERT INTO STU_MEDICATION VALUES (31002, 1001, 30002, '2026-02-01', '2026-03-15',
    'OTC', '200 mg', NULL, NULL, NULL,
    NULL, 'Ended yesterday', NULL, NULL, NULL, NULL, NULL);
-- A medication the table does not know: the join drops it.
INSERT INTO STU_MEDICATION VALUES (31003, 1001, 39999, NULL, NULL,
    'Prescription', NULL, NULL, NULL, NULL,
    NULL, 'Unknown medication', NULL, NULL, NULL, NULL, NULL);
-- Only the type; ends on the first run's day (not written on 2026-03-17).
INSERT INTO STU_MEDICATION VALUES (31004, 1002, 30003, '2026-03-01', '2026-03-16',
    'Over the counter', NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- The description, the authorisation and its date; started yesterday.
INSERT INTO STU_MEDICATION VALUES (31005, 1002, 30001, '2026-03-15', NULL,
    NULL, NULL, NULL, 'School nurse', '2026-03-14',
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Neither type nor description: dosage, then the labelled frequency.
INSERT INTO STU_MEDICATION VALUES (31006, 1003, 30003, NULL, NULL,
    NULL, '5 ml', 'Twice a day', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Starts the day after the first run: written on 2026-03-17 only.
INSERT INTO STU_MEDICATION VALUES (31007, 1003, 30002, '2026-03-17', NULL,
    NULL, '200 mg', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Every part empty: an empty note.
INSERT INTO STU_MEDICATION VALUES (31008, 1004, 30003, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Starts today, ends tomorrow; a line break in the notes.
INSERT INTO STU_MEDICATION VALUES (31009, 1011, 30004, '2026-03-16', '2026-03-17',
    'Prescription', NULL, NULL, NULL, NULL,
    'None known', 'Give with lunch,
never before', NULL, NULL, NULL, NULL, NULL);
-- A user field alone.
INSERT INTO STU_MEDICATION VALUES (31010, 1012, 30003, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, 'Only a user field', NULL, NULL, NULL);
-- The padded status is trimmed by the run's student list: written, though
-- Students.tef leaves the student out.
INSERT INTO STU_MEDICATION VALUES (31011, 1006, 30002, NULL, NULL,
    NULL, '100 mg', NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Students not in the run: inactive, lower-case status, another school,
-- another year.
INSERT INTO STU_MEDICATION VALUES (31012, 1005, 30002, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, 'Inactive', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MEDICATION VALUES (31013, 1007, 30002, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, 'Lower-case status', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MEDICATION VALUES (31014, 1009, 30002, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, 'Other school', NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MEDICATION VALUES (31015, 1010, 30002, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL, NULL, 'Last year', NULL, NULL, NULL, NULL, NULL);
