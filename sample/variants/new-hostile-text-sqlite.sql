-- What new-hostile-text.sql leaves to SQLite's own SQL.

-- A carriage return alone in the contact's first name, a CR LF pair in the
-- last name: a blank each.
UPDATE CONTACT SET FIRST_NAME = 'Carriage' || char(13) || 'Alone',
    LAST_NAME = 'Cr' || char(13) || char(10) || 'Lf' WHERE PK_ID = 2147483647;

-- A NUL inside the student's middle name (the driver hands over the text
-- before it); bytes that are not UTF-8 in the nickname ('Nick', a lead byte
-- without its continuation, '(', a byte no UTF-8 has, 'A'): one '?' for
-- each bad byte.
UPDATE STU_BASE SET MIDDLE_NAME = 'Nul' || char(0) || 'Inside',
    NICKNAME = CAST(X'4E69636BC328FF41' AS TEXT) WHERE PK_ID = 2147483647;

-- 10 MiB of notes with a TAB every fourth byte (each dropped).
UPDATE STU_BASE SET NOTES = replace(hex(zeroblob(2621440)), '00', 'Abc' || char(9)) WHERE PK_ID = 2147483647;

-- Chinese letters and an emoji outside the Basic Multilingual Plane: one '?'
-- per character.
UPDATE STAFF SET FIRST_NAME = char(0x5F20, 0x4F1F), LAST_NAME = 'Smile' || char(0x1F600)
    WHERE PK_ID = -2147483648;

-- The largest 64-bit integer as a code key (the driver reads a column
-- declared INTEGER as 32 bits: -1); a decimal of 30 digits.
UPDATE STU_SCHOOL SET FK_ADVANCED_PLACEMENT = 9223372036854775807 WHERE PK_ID = 3090;
UPDATE STU_GRADE_DETAIL SET NUMERIC_GRADE = 123456789012345678901234567890.125 WHERE PK_ID = 42090;
