-- Students' grades: a grade (STU_GRADE) of a student's school record in a
-- section, its details (STU_GRADE_DETAIL) per marking period with a numeric
-- grade, and the comments (STU_GRADE_COMMENT) on a detail. Marking periods
-- are the segment dates of 60-terms.sql (6001-6003), sections those of
-- 65-sections.sql; comment texts are in 85-grade-comments.sql. Student
-- records (STU_SCHOOL 30xx) are in 20-students.sql.

CREATE TABLE STU_GRADE (
    PK_ID INTEGER,
    FK_STU_SCHOOL INTEGER,
    FK_SECTION INTEGER
);

CREATE TABLE STU_GRADE_DETAIL (
    PK_ID INTEGER,
    FK_STU_GRADE INTEGER,
    FK_MARKING_PERIOD INTEGER,
    NUMERIC_GRADE NUMERIC(5,2)
);

CREATE TABLE STU_GRADE_COMMENT (
    PK_ID INTEGER,
    FK_STU_GRADE_DETAIL INTEGER,
    FK_GRADE_COMMENT INTEGER
);

-- Student 1001 (record 3001): a whole grade, a fractional one (87.5 is
-- written 87) and the same detail twice under another key (one line).
INSERT INTO STU_GRADE VALUES (41001, 3001, 14001);
INSERT INTO STU_GRADE_DETAIL VALUES (42001, 41001, 6001, 92);
INSERT INTO STU_GRADE_DETAIL VALUES (42002, 41001, 6002, 87.5);
INSERT INTO STU_GRADE_DETAIL VALUES (42010, 41001, 6002, 87.5);
-- Two comments on one detail: an English one, and one whose English row
-- has no description (an empty value).
INSERT INTO STU_GRADE_COMMENT VALUES (43001, 42001, 8501);
INSERT INTO STU_GRADE_COMMENT VALUES (43002, 42001, 8503);

-- Student 1002 (record 3002): a missing grade (written 0) and 89.9 (written
-- 89: cut, not rounded); a comment only in Spanish (its key passes).
INSERT INTO STU_GRADE VALUES (41002, 3002, 14002);
INSERT INTO STU_GRADE_DETAIL VALUES (42003, 41002, 6001, NULL);
INSERT INTO STU_GRADE_DETAIL VALUES (42004, 41002, 6002, 89.9);
INSERT INTO STU_GRADE_COMMENT VALUES (43003, 42004, 8502);

-- Student 1008's inactive record (3008): the query has no status condition
-- and the student is in the run, so the grade counts. A comment key that no
-- language row holds passes unchanged.
INSERT INTO STU_GRADE VALUES (41004, 3008, 14002);
INSERT INTO STU_GRADE_DETAIL VALUES (42006, 41004, 6001, 81);
INSERT INTO STU_GRADE_COMMENT VALUES (43005, 42006, 8504);

-- Student 1006 (record 3006): a grade without section and a detail without
-- marking period, leaving those columns empty.
INSERT INTO STU_GRADE VALUES (41007, 3006, NULL);
INSERT INTO STU_GRADE_DETAIL VALUES (42009, 41007, NULL, 100);

-- Not in either file: student 1005 is inactive (not in the run), 1009's
-- grade is at the other school and 1010's of last year.
INSERT INTO STU_GRADE VALUES (41003, 3005, 14001);
INSERT INTO STU_GRADE_DETAIL VALUES (42005, 41003, 6001, 75);
INSERT INTO STU_GRADE_COMMENT VALUES (43004, 42005, 8501);
INSERT INTO STU_GRADE VALUES (41005, 3010, 14001);
INSERT INTO STU_GRADE_DETAIL VALUES (42007, 41005, 6001, 70);
INSERT INTO STU_GRADE_COMMENT VALUES (43006, 42007, 8501);
INSERT INTO STU_GRADE VALUES (41006, 3011, 14001);
INSERT INTO STU_GRADE_DETAIL VALUES (42008, 41006, 6001, 65);
