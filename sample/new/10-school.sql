-- The sample Korvadel database, newer layout ("new_1": it has STU_SCHOOL).
-- Schools, school years and the calendar numbers that give a year's first
-- and last day. Everything here is invented. The run's school is 042
-- (key 1) and its current year 2025-2026 (key 25); tests take 2026-03-16 as
-- today.

CREATE TABLE SCH_BASE (
    PK_ID INTEGER,
    SCHOOL VARCHAR(10),
    NAME VARCHAR(60),
    ACTIVE VARCHAR(1)
);

INSERT INTO SCH_BASE VALUES (1, '042', 'Harbour View Primary', 'Y');
-- A second active school, with students of its own.
INSERT INTO SCH_BASE VALUES (2, '107', 'Lindenfield High', 'Y');
-- An inactive school: never listed, its number never validates.
INSERT INTO SCH_BASE VALUES (3, '215', 'Old Mill School', 'N');
-- A school number and name with an apostrophe.
INSERT INTO SCH_BASE VALUES (4, 'O''B', 'O''Brien Academy', 'Y');
-- Active, but no student record refers to it: the list's inner join drops it.
INSERT INTO SCH_BASE VALUES (5, '330', 'Quarry Lane Annex', 'Y');
-- A number without a name.
INSERT INTO SCH_BASE VALUES (6, '901', NULL, 'N');

CREATE TABLE SCHOOL_YEAR (
    PK_ID INTEGER,
    SCHOOL_YEAR VARCHAR(9),
    SCHOOL_YEAR_DESC VARCHAR(40),
    CURRENT_YEAR VARCHAR(1)
);

-- Exactly one year is current ('Y'); '0', 'N' and NULL are not.
INSERT INTO SCHOOL_YEAR VALUES (23, '2023-2024', 'Archived', '0');
INSERT INTO SCHOOL_YEAR VALUES (24, '2024-2025', 'Last year', 'N');
INSERT INTO SCHOOL_YEAR VALUES (25, '2025-2026', 'This year', 'Y');
-- Next year, planned without a description.
INSERT INTO SCHOOL_YEAR VALUES (26, '2026-2027', NULL, NULL);

CREATE TABLE SCHOOL_CALENDAR_NO (
    PK_ID INTEGER,
    FK_SCHOOL INTEGER,
    YEAR INTEGER,
    CALENDAR_NO_DESC VARCHAR(40),
    START_DATE DATE,
    END_DATE DATE,
    FK_BELLCODE INTEGER
);

-- The school's year starts with the earliest START_DATE and ends with the
-- END_DATE of the calendar that starts last: 2025-09-03 to 2026-06-19.
-- Each calendar follows one bell schedule (15-school-day.sql).
INSERT INTO SCHOOL_CALENDAR_NO VALUES (101, 1, 25, 'Main', '2025-09-03', '2026-06-26', 10001);
INSERT INTO SCHOOL_CALENDAR_NO VALUES (102, 1, 25, 'Kindergarten', '2025-09-08', '2026-06-19', 10002);
-- A calendar not planned yet: its NULL dates keep it out.
INSERT INTO SCHOOL_CALENDAR_NO VALUES (103, 1, 25, 'Summer school', NULL, NULL, 10001);
-- Another school and another year.
INSERT INTO SCHOOL_CALENDAR_NO VALUES (104, 2, 25, 'Main', '2025-08-28', '2026-06-12', 10003);
INSERT INTO SCHOOL_CALENDAR_NO VALUES (105, 1, 24, 'Main', '2024-09-04', '2025-06-27', 10001);
