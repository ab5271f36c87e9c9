-- Hostile values in the older layout: one more student at 042 in 2025-2026
-- whose values a data file must survive: every line stays one record with
-- its header's number of fields. The driver's own script
-- (old-hostile-text-sqlite.sql or old-hostile-text-postgres.sql) then writes
-- what only its SQL can: a carriage return, code points beyond
-- Windows-1252 and, on SQLite, a NUL and bytes that are not UTF-8.

-- A TAB in the last name (dropped) and a line break in the first name (a
-- blank); born before 1900, entered after 9999 (no date to a date column);
-- a TAB and a line break in the generic alert.
INSERT INTO STU_BASE (STUDENT_ID, LAST_NAME, FIRST_NAME, START_YY, SEX, BIRTH_DATE, ORIGINAL_ENTRY_DATE,
    CURRENT_SCHOOL, NOTES, GENERIC_ALERT)
VALUES ('S1090', 'Tab	Last', 'Line
Break', '2025', 'F', '1850-03-01', '12000-01-01',
    '042', 'Notes', 'Alert	with
lines');
INSERT INTO STU_SCH (STUDENT_ID, SCHOOL, START_YY, ACTIVE) VALUES ('S1090', '042', '2025', 'A');
