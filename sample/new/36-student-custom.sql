-- The students' five user-defined fields (STU_BASE.USER_FLD1 to USER_FLD5),
-- written to StudentCustom.tef for every student in the run, filled or not.

ALTER TABLE STU_BASE ADD COLUMN USER_FLD1 VARCHAR(40);
ALTER TABLE STU_BASE ADD COLUMN USER_FLD2 VARCHAR(40);
ALTER TABLE STU_BASE ADD COLUMN USER_FLD3 VARCHAR(40);
ALTER TABLE STU_BASE ADD COLUMN USER_FLD4 VARCHAR(40);
ALTER TABLE STU_BASE ADD COLUMN USER_FLD5 VARCHAR(40);

-- All five filled.
UPDATE STU_BASE SET USER_FLD1 = 'Bus pass', USER_FLD2 = 'Choir', USER_FLD3 = 'Left-handed',
    USER_FLD4 = 'Twin', USER_FLD5 = 'Locker 14' WHERE PK_ID = 1001;
-- Only the second and the fourth; an apostrophe.
UPDATE STU_BASE SET USER_FLD2 = 'Chess club', USER_FLD4 = 'O''Hara house' WHERE PK_ID = 1002;
-- Blanks around a value are trimmed; a TAB inside is dropped.
UPDATE STU_BASE SET USER_FLD3 = '  Late bus	pass  ' WHERE PK_ID = 1003;
-- Filled, but not in the run: the inactive student and the other school's.
UPDATE STU_BASE SET USER_FLD1 = 'Not in the run' WHERE PK_ID = 1005;
UPDATE STU_BASE SET USER_FLD3 = 'Lindenfield only' WHERE PK_ID = 1009;
