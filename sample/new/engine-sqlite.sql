-- Values that Windows-1252 cannot carry, written by code point (SQLite).
UPDATE STU_BASE SET FIRST_NAME = char(321) || 'ukasz' WHERE PK_ID = 1004;
