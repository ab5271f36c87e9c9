-- Sections of a school and start year, keyed by their section number and
-- naming their course by its class code. The older layout has no meetings,
-- courses or schedules: those exports are skipped on it.

CREATE TABLE SECTION (
    SECTION VARCHAR(10),
    SHORT_NAME VARCHAR(20),
    CLASS_CD VARCHAR(10),
    START_YY VARCHAR(4),
    SCHOOL VARCHAR(10)
);

INSERT INTO SECTION VALUES ('0101', 'Math 7', 'MA7', '2025', '042');
-- Windows-1252 letters; no short name; no class code.
INSERT INTO SECTION VALUES ('0102', 'Français 7', 'FR7', '2025', '042');
INSERT INTO SECTION VALUES ('0103', NULL, 'MA7', '2025', '042');
INSERT INTO SECTION VALUES ('0104', 'Study hall', NULL, '2025', '042');
-- Last year's section and the other school's: not written.
INSERT INTO SECTION VALUES ('0101', 'Math 6', 'MA6', '2024', '042');
INSERT INTO SECTION VALUES ('0101', 'Biology', 'BIO', '2025', '107');
