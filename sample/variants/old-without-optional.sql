-- The older layout without its optional tables: no teacher types and no
-- segment dates.
DROP TABLE TCH_TYPE;
DROP TABLE SEM_DATE;
