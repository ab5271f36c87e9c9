-- Hostile values in the newer layout: one more student at 042 in 2025-2026,
-- with a contact, a grade and a staff member, whose values a data file must
-- survive: every line stays one record with its header's number of fields.
-- The driver's own script (new-hostile-text-sqlite.sql or
-- new-hostile-text-postgres.sql) then writes what only its SQL can: carriage
-- returns, code points beyond Windows-1252, a 10 MB text, 64-bit and long
-- decimal numbers and, on SQLite, a NUL and bytes that are not UTF-8.

-- The largest 32-bit key; a TAB in the last name (dropped) and a line break
-- in the first name (a blank); born before 1900, entered after 9999 (no
-- date to a date column); an ethnic key of the smallest 32-bit value (no
-- code row: written as it stands).
INSERT INTO STU_BASE (PK_ID, LAST_NAME, FIRST_NAME, STUDENT_ID, SEX, BIRTH_DATE, ORIGINAL_ENTRY_DATE,
    FK_ETHNIC, FK_CURRENT_SCHOOL, NOTES, STATE_STU_ID, GENERIC_ALERT)
VALUES (2147483647, 'Tab	Last', 'Line
Break', 'ST1090', 'F', '1850-03-01', '12000-01-01',
    -2147483648, 1, 'Ten megabytes here', 'MA-77-1090', 'Alert');
INSERT INTO STU_YEAR VALUES (2090, 2147483647, 25);
INSERT INTO STU_SCHOOL VALUES (3090, 2090, 1, 'A',
    NULL, NULL, 101, NULL, NULL, NULL, NULL,
    NULL, NULL);

-- The student's contact: the largest 32-bit key, linked with the smallest
-- 32-bit priority; a TAB (dropped) and a line break (a blank) in the phone
-- description.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME, NOTES, PHONE, PHONE_DESCRIPTION)
VALUES (2147483647, NULL, 'Carriage', 'Return', 'Notes', '555-0190', 'Home	phone
evenings');
INSERT INTO CONTACT_LINK VALUES (7090, 2147483647, 2147483647, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL, NULL, -2147483648);

-- A grade whose number the driver's script makes far larger than any
-- 32-bit integer: read as an integer, it gives the smallest one.
INSERT INTO STU_GRADE VALUES (41090, 3090, 14001);
INSERT INTO STU_GRADE_DETAIL VALUES (42090, 41090, 6001, 99);

-- A staff member with the smallest 32-bit key, born in 1066 (before 1600:
-- no date) and hired on the last day of 9999; names the driver's script
-- writes outside Windows-1252; a TAB (dropped) and a line break (a blank)
-- in the street.
INSERT INTO STAFF (PK_ID, EMPLOYEE_NUMBER, LAST_NAME, FIRST_NAME, GENDER, BIRTH_DATE, ACTIVE, HIRE_DATE, STREET)
VALUES (-2147483648, 'E-190', 'Wide', 'Letters', 'M', '1066-10-14', 'A', '9999-12-31', 'Tab	Street
Line');
