-- Physical examinations (STU_PHYSICAL) at a school: those at 042 of every
-- school year become medical history of the run's students. The user fields
-- stand in their own columns and again after the note.

CREATE TABLE STU_PHYSICAL (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    FK_SCHOOL INTEGER,
    EXAM_DATE DATE,
    PHYSICAL_NOTES VARCHAR(200),
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40)
);

-- This year's and last year's examinations at 042: both written.
INSERT INTO STU_PHYSICAL VALUES (32001, 1001, 1, '2025-10-06', 'Cleared for sports',
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_PHYSICAL VALUES (32002, 1001, 1, '2024-10-07', 'Last year''s examination',
    NULL, NULL, NULL, NULL, NULL);
-- At the other school: not written, although the student is in the run.
INSERT INTO STU_PHYSICAL VALUES (32003, 1001, 2, '2025-12-01', 'At Lindenfield High',
    NULL, NULL, NULL, NULL, NULL);
-- USER_FLD3 in its column and after the note.
INSERT INTO STU_PHYSICAL VALUES (32004, 1002, 1, '2026-01-12', 'Vision follow-up',
    NULL, NULL, 'Glasses ordered', NULL, NULL);
-- No date and no note.
INSERT INTO STU_PHYSICAL VALUES (32005, 1003, 1, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- A line break in the note.
INSERT INTO STU_PHYSICAL VALUES (32006, 1011, 1, '2025-11-03', 'Heart murmur:
see a cardiologist', NULL, NULL, NULL, NULL, NULL);
-- No note: the user fields make it.
INSERT INTO STU_PHYSICAL VALUES (32007, 1012, 1, '2025-09-15', NULL,
    'Height 142 cm', NULL, NULL, NULL, 'Weight 35 kg');
-- Students not in the run: inactive, lower-case status, another school,
-- another year.
INSERT INTO STU_PHYSICAL VALUES (32008, 1005, 1, '2025-10-01', 'Inactive',
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_PHYSICAL VALUES (32009, 1007, 1, '2025-10-01', 'Lower-case status',
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_PHYSICAL VALUES (32010, 1009, 2, '2025-10-01', 'Other school',
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_PHYSICAL VALUES (32011, 1010, 1, '2024-10-01', 'Last year',
    NULL, NULL, NULL, NULL, NULL);
