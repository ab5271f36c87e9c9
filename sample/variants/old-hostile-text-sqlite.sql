-- What old-hostile-text.sql leaves to SQLite's own SQL.

-- A CR LF pair in the notes (two blanks); a NUL inside the middle name (the
-- driver hands over the text before it); bytes that are not UTF-8 in the
-- nickname ('Nick', a lead byte without its continuation, '(', a byte no
-- UTF-8 has, 'A'): one '?' for each bad byte; Chinese letters and an emoji
-- in the suffix: one '?' per character.
UPDATE STU_BASE SET NOTES = 'Cr' || char(13) || char(10) || 'Lf',
    MIDDLE_NAME = 'Nul' || char(0) || 'Inside',
    NICKNAME = CAST(X'4E69636BC328FF41' AS TEXT),
    SUFFIX = char(0x5F20) || char(0x1F600) WHERE STUDENT_ID = 'S1090';
