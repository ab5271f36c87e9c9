-- What new-hostile-text.sql leaves to PostgreSQL's own SQL. PostgreSQL
-- refuses a NUL and bytes that are not UTF-8 in a text, so those cases are
-- SQLite's alone.

-- A carriage return alone in the contact's first name, a CR LF pair in the
-- last name: a blank each.
UPDATE CONTACT SET FIRST_NAME = 'Carriage' || chr(13) || 'Alone',
    LAST_NAME = 'Cr' || chr(13) || chr(10) || 'Lf' WHERE PK_ID = 2147483647;

-- 10 MiB of notes with a TAB every fourth byte (each dropped).
ALTER TABLE STU_BASE ALTER COLUMN NOTES TYPE TEXT;
UPDATE STU_BASE SET NOTES = repeat('Abc' || chr(9), 2621440) WHERE PK_ID = 2147483647;

-- Chinese letters and an emoji outside the Basic Multilingual Plane: one '?'
-- per character.
UPDATE STAFF SET FIRST_NAME = chr(24352) || chr(20255), LAST_NAME = 'Smile' || chr(128512)
    WHERE PK_ID = -2147483648;

-- The largest 64-bit integer as a code key; a decimal of 30 digits.
ALTER TABLE STU_SCHOOL ALTER COLUMN FK_ADVANCED_PLACEMENT TYPE BIGINT;
UPDATE STU_SCHOOL SET FK_ADVANCED_PLACEMENT = 9223372036854775807 WHERE PK_ID = 3090;
ALTER TABLE STU_GRADE_DETAIL ALTER COLUMN NUMERIC_GRADE TYPE NUMERIC(40, 3);
UPDATE STU_GRADE_DETAIL SET NUMERIC_GRADE = 123456789012345678901234567890.125 WHERE PK_ID = 42090;
