-- Enrolment records under the students' school records of the year
-- (STU_ENROLLMENT) and the special-education programmes they may link
-- (SPECIAL_ED). Grade levels are those of 30-student-codes.sql: 601
-- "Grade 1 (01)", 602 code only "(02)", 603 without code (not in the
-- lookup), 604 another school's (not in the lookup).

CREATE TABLE SPECIAL_ED (
    PK_ID INTEGER,
    SPECIAL_ED VARCHAR(10),
    SPECIAL_ED_DESC VARCHAR(40),
    SPECIAL_ED_WEIGHT VARCHAR(10),
    STATE_SPECIAL_ED VARCHAR(10)
);

INSERT INTO SPECIAL_ED VALUES (38001, 'SLD', 'Specific learning disability', '1.5', 'S01');
-- No weight and no state code: empty fields.
INSERT INTO SPECIAL_ED VALUES (38002, 'SI', 'Speech impairment', NULL, NULL);
-- Linked by no enrolment: no line.
INSERT INTO SPECIAL_ED VALUES (38003, 'VI', 'Visual impairment', '2', 'S07');

CREATE TABLE STU_ENROLLMENT (
    PK_ID INTEGER,
    FK_STU_SCHOOL INTEGER,
    FK_GRADE_LEVEL INTEGER,
    FK_VOTECH INTEGER,
    FK_SPECIAL_ED INTEGER
);

-- A known grade level, a vo-tech key (written as it is) and a programme.
INSERT INTO STU_ENROLLMENT VALUES (38101, 3001, 601, 38901, 38001);
-- A grade level with its code only; no programme: StdIsESE "N".
INSERT INTO STU_ENROLLMENT VALUES (38102, 3002, 602, NULL, NULL);
-- A grade level the lookup lacks, and a programme without weight.
INSERT INTO STU_ENROLLMENT VALUES (38103, 3003, 603, NULL, 38002);
-- Another school's grade level and an unknown one: the key text.
INSERT INTO STU_ENROLLMENT VALUES (38104, 3004, 604, NULL, NULL);
INSERT INTO STU_ENROLLMENT VALUES (38105, 3012, 699, NULL, NULL);
-- A programme key without its SPECIAL_ED row: StdIsESE "Y" but no
-- special-education line; no grade level: an empty field.
INSERT INTO STU_ENROLLMENT VALUES (38106, 3013, NULL, NULL, 38099);
-- Student 1008: the inactive school record gives no line, the active one
-- two (two enrolments, one with a programme).
INSERT INTO STU_ENROLLMENT VALUES (38107, 3008, 601, NULL, 38001);
INSERT INTO STU_ENROLLMENT VALUES (38108, 3009, 601, NULL, NULL);
INSERT INTO STU_ENROLLMENT VALUES (38109, 3009, 602, NULL, 38002);
-- No line: the inactive student, ' A ' (not IN ('A') in SQL), the other
-- school's student and last year's record.
INSERT INTO STU_ENROLLMENT VALUES (38110, 3005, 601, NULL, 38001);
INSERT INTO STU_ENROLLMENT VALUES (38111, 3006, 601, NULL, 38001);
INSERT INTO STU_ENROLLMENT VALUES (38112, 3010, 604, NULL, 38001);
INSERT INTO STU_ENROLLMENT VALUES (38113, 3011, 601, NULL, 38001);
