-- Medical alerts of students (STU_MED_ALERT): the alerts in force on the
-- run's day become medical conditions of the newer layout. The whole-run
-- tests run on 2026-03-16 and again on 2026-03-17, so "yesterday", "today"
-- and "tomorrow" below are seen from both days. A note carries the alert
-- and then its user fields that are not empty.

CREATE TABLE STU_MED_ALERT (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    ALERT_NOTES VARCHAR(200),
    START_DATE DATE,
    END_DATE DATE,
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40)
);

-- No dates: always in force; one user field after the note.
INSERT INTO STU_MED_ALERT VALUES (20101, 1001, 'Peanut allergy', NULL, NULL,
    NULL, 'EpiPen in the office', NULL, NULL, NULL);
-- Two user fields, the ones between them empty.
INSERT INTO STU_MED_ALERT VALUES (20102, 1001, 'Latex allergy', NULL, NULL,
    NULL, NULL, 'Gloves: nitrile', NULL, 'Parent informed');
-- Ended yesterday (2026-03-15): never written.
INSERT INTO STU_MED_ALERT VALUES (20103, 1001, 'Broken arm', '2026-01-10', '2026-03-15',
    NULL, NULL, NULL, NULL, NULL);
-- Ends on the first run's day: written then, not on 2026-03-17.
INSERT INTO STU_MED_ALERT VALUES (20104, 1002, 'Crutches', '2026-03-02', '2026-03-16',
    NULL, NULL, NULL, NULL, NULL);
-- Starts on the first run's day, no end.
INSERT INTO STU_MED_ALERT VALUES (20105, 1002, 'Concussion protocol', '2026-03-16', NULL,
    NULL, NULL, NULL, NULL, NULL);
-- Starts the day after the first run: written on 2026-03-17 only.
INSERT INTO STU_MED_ALERT VALUES (20106, 1003, 'Field trip medication', '2026-03-17', '2026-03-20',
    NULL, NULL, NULL, NULL, NULL);
-- Started yesterday, ends tomorrow.
INSERT INTO STU_MED_ALERT VALUES (20107, 1003, 'Stomach flu', '2026-03-15', '2026-03-17',
    NULL, NULL, NULL, NULL, NULL);
-- No start, ends tomorrow.
INSERT INTO STU_MED_ALERT VALUES (20108, 1004, 'Asthma', NULL, '2026-03-17',
    NULL, NULL, NULL, NULL, NULL);
-- A line break in the alert: a blank in the note.
INSERT INTO STU_MED_ALERT VALUES (20109, 1011, 'Seizures:
call a parent first', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- No alert text: the user field alone; and an empty alert (an empty note).
INSERT INTO STU_MED_ALERT VALUES (20110, 1012, NULL, NULL, NULL,
    'Only a user field', NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20111, 1012, NULL, NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- One of two records active: one line. Two active records under one year
-- record: one line. Two year records: the same line twice.
INSERT INTO STU_MED_ALERT VALUES (20112, 1008, 'Wears glasses', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20113, 1015, 'Diabetic', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20114, 1016, 'Bee sting kit', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
-- Students not written: inactive, padded and lower-case statuses, another
-- school, another year.
INSERT INTO STU_MED_ALERT VALUES (20115, 1005, 'Inactive student', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20116, 1006, 'Padded status', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20117, 1007, 'Lower-case status', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20118, 1009, 'Other school', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
INSERT INTO STU_MED_ALERT VALUES (20119, 1010, 'Last year', NULL, NULL,
    NULL, NULL, NULL, NULL, NULL);
