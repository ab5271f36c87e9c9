-- Values that Windows-1252 cannot carry, written by code point (PostgreSQL).
UPDATE STU_BASE SET FIRST_NAME = chr(321) || 'ukasz' WHERE STUDENT_ID = 'S1004';
