-- Terms (semesters) of a school and year. ALL_SEGMENTS lists the segments
-- (60-terms.sql) a term spans; the terms file does not read it, so the
-- newer layout's term dates are empty. The meetings (65-sections.sql) name
-- their term by its key.

CREATE TABLE SEMESTER (
    PK_ID INTEGER,
    SEMESTER VARCHAR(10),
    ALL_SEGMENTS VARCHAR(12),
    YEAR INTEGER,
    FK_SCHOOL INTEGER
);

INSERT INTO SEMESTER VALUES (6101, 'S1', 'YYNNNNNNNNNN', 25, 1);
INSERT INTO SEMESTER VALUES (6102, 'S2', 'NNYYNNNNNNNN', 25, 1);
INSERT INTO SEMESTER VALUES (6103, 'FY', 'YYYYNNNNNNNN', 25, 1);
-- A term without a name or segments: its key looks up to the empty text.
INSERT INTO SEMESTER VALUES (6104, NULL, NULL, 25, 1);
-- The other school's and last year's terms: neither written nor looked up.
INSERT INTO SEMESTER VALUES (6105, 'S1', 'YNNNNNNNNNNN', 25, 2);
INSERT INTO SEMESTER VALUES (6106, 'S1', 'YYNNNNNNNNNN', 24, 1);
