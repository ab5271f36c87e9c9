-- Courses: a school's course of a year (COURSE) points to a global course
-- definition (GLOBAL_COURSE) that gives its code, name and attributes. The
-- sections of 65-sections.sql belong to these courses; the calendars are
-- those of 10-school.sql (101 Main, 102 Kindergarten, 103 without days).

CREATE TABLE GLOBAL_COURSE (
    PK_ID INTEGER,
    YEAR INTEGER,
    CLASS_CODE VARCHAR(10),
    NAME VARCHAR(60),
    DIPLOMA_TYPE VARCHAR(10),
    EXTRA_CURRICULAR VARCHAR(1),
    FK_SPECIAL_HONOR INTEGER,
    FK_OTHER_CLASS_CODE INTEGER,
    FOREIGN_LANGUAGE VARCHAR(1),
    POPULATION_SERVED VARCHAR(10),
    BEGIN_SEATS INTEGER,
    HONOR_FLAG VARCHAR(1),
    FK_STATE_SPECIAL_HONOR1 INTEGER,
    GRADED_FLAG VARCHAR(1),
    DURATION INTEGER,
    GPA_FLAG VARCHAR(1),
    SCHEDULING_TYPE VARCHAR(10),
    FK_STATE_SPECIAL_HONOR3 INTEGER,
    STC_FLAG VARCHAR(1),
    WEIGHT NUMERIC(4,2),
    PRIORITY INTEGER,
    FK_GLOBAL_ALTERNATE INTEGER,
    V_CODE INTEGER,
    FK_TRANSCRIPT_CATEGORY INTEGER,
    BOOKS INTEGER,
    UNITS NUMERIC(4,2),
    CATALOG_DESC VARCHAR(200),
    FK_STATE_SPECIAL_HONOR2 INTEGER,
    WORKBOOKS INTEGER,
    FK_SCH_TYPE INTEGER,
    FK_VO_CLASSIFICATION INTEGER,
    FK_DEPARTMENT INTEGER,
    PRINT_ON_TRANSCRIPT VARCHAR(1),
    CREDITS NUMERIC(4,2),
    PARTIAL_CREDIT VARCHAR(1),
    FRAGMENTED VARCHAR(1)
);

-- Every attribute filled; the description holds an apostrophe, a TAB (taken
-- out) and a line break (written as a blank).
INSERT INTO GLOBAL_COURSE VALUES (17101, 25, 'MA7', 'Mathematics 7', 'STD', 'N', 17201, 17102, 'N', 'GEN', 28,
    'N', 17211, 'Y', 2, 'Y', 'S', 17213, 'N', 1, 3, 17106, 4, 17301, 1, 4, 'Ratios, integers	and the
student''s first equations.', 17212, 2, 17401, 17501, 4301, 'Y', 1, 'N', 'N');
-- Windows-1252 letters in the name; half a credit and 1.5 units are
-- written as whole numbers; a weight of 2.
INSERT INTO GLOBAL_COURSE VALUES (17102, 25, 'FR7', 'Français 7', 'STD', 'N', NULL, NULL, 'Y', 'GEN', 24,
    'N', NULL, 'Y', 1, 'Y', 'S', NULL, 'N', 2, 1, NULL, 0, 17301, 2, 1.5, 'French for beginners.', NULL, 1,
    17401, NULL, 4302, 'Y', 0.5, 'Y', 'N');
-- Last year's definition: its course of this year gives no line.
INSERT INTO GLOBAL_COURSE (PK_ID, YEAR, CLASS_CODE, NAME) VALUES (17103, 24, 'CH7', 'Choir');
-- The other school's course definition.
INSERT INTO GLOBAL_COURSE (PK_ID, YEAR, CLASS_CODE, NAME) VALUES (17104, 25, 'BIO', 'Biology');
INSERT INTO GLOBAL_COURSE (PK_ID, YEAR, CLASS_CODE, NAME) VALUES (17105, 24, 'MA6', 'Mathematics 6');
-- A definition no course of the school uses: no line.
INSERT INTO GLOBAL_COURSE (PK_ID, YEAR, CLASS_CODE, NAME) VALUES (17106, 25, 'MA7E', 'Mathematics 7 enriched');
-- No name and no attributes: an empty name, whole numbers 0.
INSERT INTO GLOBAL_COURSE (PK_ID, YEAR, CLASS_CODE) VALUES (17107, 25, 'STUDY');

CREATE TABLE COURSE (
    PK_ID INTEGER,
    FK_GLOBAL_COURSE INTEGER,
    YEAR INTEGER,
    FK_SCHOOL INTEGER,
    FK_SCHOOL_CALENDAR_NO INTEGER
);

INSERT INTO COURSE VALUES (17001, 17101, 25, 1, 101);
INSERT INTO COURSE VALUES (17002, 17102, 25, 1, 102);
-- A second course of one global course: a second, equal line. No calendar:
-- its sections are not in the section calendar.
INSERT INTO COURSE VALUES (17003, 17101, 25, 1, NULL);
-- Its global course is of last year: no line. Calendar 103 has no days.
INSERT INTO COURSE VALUES (17004, 17103, 25, 1, 103);
-- The other school's course and last year's: no line.
INSERT INTO COURSE VALUES (17005, 17104, 25, 2, 104);
INSERT INTO COURSE VALUES (17006, 17105, 24, 1, 105);
INSERT INTO COURSE VALUES (17007, 17107, 25, 1, 101);
