-- The newer layout without its optional tables: no grade levels, no
-- teacher types, and education levels only under their older name (with
-- no rows).
DROP TABLE GRADE_LEVEL;
DROP TABLE TEACHER_TYPE;
DROP TABLE EDUCATION_LEVEL;
CREATE TABLE EDUC_LEVEL (EDUC_LEVEL_CD VARCHAR(10), EDUC_LEVEL_DESC VARCHAR(60));
