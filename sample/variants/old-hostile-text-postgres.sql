-- What old-hostile-text.sql leaves to PostgreSQL's own SQL. PostgreSQL
-- refuses a NUL and bytes that are not UTF-8 in a text.

-- A CR LF pair in the notes (two blanks); Chinese letters and an emoji in
-- the suffix: one '?' per character.
UPDATE STU_BASE SET NOTES = 'Cr' || chr(13) || chr(10) || 'Lf',
    SUFFIX = chr(24352) || chr(128512) WHERE STUDENT_ID = 'S1090';
