-- The providers in a student's medical record (STU_MEDICAL): doctor,
-- dentist, optometrist and hospital, each written as a contact of the
-- student in its own file when one of its name or phone fields (for the
-- hospital: its name) is set. Phone numbers are written as stored.

CREATE TABLE STU_MEDICAL (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    DOCTOR_FIRST VARCHAR(40),
    DOCTOR_LAST VARCHAR(40),
    CLINIC_OR_PRIVATE VARCHAR(40),
    DOCTOR_PHONE VARCHAR(20),
    DENTIST_FIRST VARCHAR(40),
    DENTIST_LAST VARCHAR(40),
    DENTIST_PHONE VARCHAR(20),
    OPTOMETRIST_FIRST VARCHAR(40),
    OPTOMETRIST_LAST VARCHAR(40),
    OPTOMETRIST_PHONE VARCHAR(20),
    HOSPITAL_NAME VARCHAR(60)
);

-- The rows follow the column order: key, student; doctor's first and last
-- name, clinic, phone; dentist's; optometrist's; hospital.

-- Every provider, every field.
INSERT INTO STU_MEDICAL VALUES (33001, 1001,
    'Priya', 'Patel', 'Private', '(617) 555-0101',
    'Tom', 'Reyes', '617-555-0102',
    'Ines', 'Varga', '6175550103',
    'Harbour General Hospital');
-- Only a clinic: no doctor line. Only the dentist's phone: a line with
-- empty names. No optometrist, no hospital.
INSERT INTO STU_MEDICAL VALUES (33002, 1002,
    NULL, NULL, 'Harbour Clinic', NULL,
    NULL, NULL, '555-0199',
    NULL, NULL, NULL,
    NULL);
-- Only the doctor's phone; only the dentist's first name; only the
-- optometrist's last name; an apostrophe in the hospital.
INSERT INTO STU_MEDICAL VALUES (33003, 1003,
    NULL, NULL, NULL, '555-0123',
    'Olu', NULL, NULL,
    NULL, 'Berg', NULL,
    'St. Mary''s Children''s Hospital');
-- Two records naming different doctors: two lines.
INSERT INTO STU_MEDICAL VALUES (33004, 1004,
    'Anna', 'Kowalska', 'Clinic', '555-0150',
    NULL, NULL, NULL,
    NULL, NULL, NULL,
    NULL);
INSERT INTO STU_MEDICAL VALUES (33005, 1004,
    'Ben', 'Okoro', NULL, NULL,
    NULL, NULL, NULL,
    NULL, NULL, NULL,
    NULL);
-- Two active records under one year record: one line per file.
INSERT INTO STU_MEDICAL VALUES (33006, 1015,
    'Priya', 'Patel', 'Private', '(617) 555-0101',
    NULL, NULL, NULL,
    NULL, NULL, NULL,
    'Harbour General Hospital');
-- Students not written: inactive, padded and lower-case statuses, another
-- school, another year.
INSERT INTO STU_MEDICAL VALUES (33007, 1005,
    'Inactive', 'Student', NULL, NULL, 'Inactive', NULL, NULL, 'Inactive', NULL, NULL, 'Inactive');
INSERT INTO STU_MEDICAL VALUES (33008, 1006,
    'Padded', 'Status', NULL, NULL, 'Padded', NULL, NULL, 'Padded', NULL, NULL, 'Padded');
INSERT INTO STU_MEDICAL VALUES (33009, 1007,
    'Lower', 'Case', NULL, NULL, 'Lower', NULL, NULL, 'Lower', NULL, NULL, 'Lower');
INSERT INTO STU_MEDICAL VALUES (33010, 1009,
    'Other', 'School', NULL, NULL, 'Other', NULL, NULL, 'Other', NULL, NULL, 'Other');
INSERT INTO STU_MEDICAL VALUES (33011, 1010,
    'Last', 'Year', NULL, NULL, 'Last', NULL, NULL, 'Last', NULL, NULL, 'Last');
