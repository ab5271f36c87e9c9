-- The older layout's medical record: one wide row per student with the
-- dentist, the eye doctor (names and phone parts), the medical alert,
-- hospital, permission to treat and notes. Read whole: only the run's
-- students get lines.

CREATE TABLE STUD_MED (
    STUDENT_ID VARCHAR(10),
    DENTIST_FIRST VARCHAR(40),
    DENTIST_LAST VARCHAR(40),
    DENTIST_AREA_CODE VARCHAR(3),
    DENTIST_PHONE VARCHAR(20),
    EYE_DR_FIRST VARCHAR(40),
    EYE_DR_LAST VARCHAR(40),
    EYE_DR_AREA_CODE VARCHAR(3),
    EYE_DR_PHONE VARCHAR(20),
    MED_ALERT VARCHAR(60),
    HOSPITAL_NAME VARCHAR(60),
    PERMISSION2TREAT VARCHAR(1),
    MED_NOTES VARCHAR(200)
);

-- Area code and number laid out as ten digits ("617 555-0111"); the eye
-- doctor's number without area code ("555-0122"); notes with a line break.
INSERT INTO STUD_MED VALUES ('S1001', 'Paul', 'Hart', '617', '5550111', 'Ana', 'Lopez', NULL, '555-0122',
    'Peanut allergy', 'Harbour General', 'Y', 'Carries an EpiPen
in her bag');
-- No dentist and no eye doctor: both files still carry the student, with
-- empty names and phones. No alert and no notes.
INSERT INTO STUD_MED VALUES ('S1002', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'N', NULL);
-- Numbers that cannot be laid out: kept as typed, with a warning each.
INSERT INTO STUD_MED VALUES ('S1003', 'Marta', 'Kowalski', NULL, 'SEE FILE', 'Ian', 'Reid', '02', '1234',
    'Asthma', NULL, NULL, 'Inhaler in the office');
-- ' A ' is in the run: lines, although its contacts have none.
INSERT INTO STUD_MED VALUES ('S1006', 'Paul', 'Hart', '617', '555-0111', NULL, NULL, NULL, NULL,
    NULL, 'Harbour General', 'Y', NULL);
-- Outside the run (inactive, another school, no such student): no lines.
INSERT INTO STUD_MED VALUES ('S1005', 'Paul', 'Hart', '617', '5550111', NULL, NULL, NULL, NULL,
    'Bee stings', NULL, 'Y', 'Not in the run');
INSERT INTO STUD_MED VALUES ('S1009', 'Paul', 'Hart', '617', '5550111', NULL, NULL, NULL, NULL,
    'Bee stings', NULL, 'Y', 'Not in the run');
INSERT INTO STUD_MED VALUES ('S9999', 'Paul', 'Hart', '617', '5550111', NULL, NULL, NULL, NULL,
    'Bee stings', NULL, 'Y', 'Not in the run');
