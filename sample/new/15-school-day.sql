-- The school day: bell schedules (bell codes) with their periods, and the
-- days of each calendar with the bell schedule each day follows.

CREATE TABLE BELLCODE (
    PK_ID INTEGER,
    YEAR INTEGER,
    FK_SCHOOL INTEGER,
    BELL_CODE VARCHAR(10),
    BELL_DESC VARCHAR(40)
);

INSERT INTO BELLCODE VALUES (10001, 25, 1, 'REG', 'Regular day');
INSERT INTO BELLCODE VALUES (10002, 25, 1, 'HALF', 'Half day');
-- Another school's and last year's bell schedules.
INSERT INTO BELLCODE VALUES (10003, 25, 2, 'REG', 'High school day');
INSERT INTO BELLCODE VALUES (10004, 24, 1, 'OLD', 'Last year');

-- Times are text, as the host reads them.
CREATE TABLE PERIOD (
    PK_ID INTEGER,
    FK_BELLCODE INTEGER,
    PERIOD VARCHAR(10),
    PERIOD_DESC VARCHAR(40),
    START_TIME VARCHAR(8),
    END_TIME VARCHAR(8)
);

INSERT INTO PERIOD VALUES (10101, 10001, 'HR', 'Homeroom', '08:15', '08:30');
INSERT INTO PERIOD VALUES (10102, 10001, '1', 'First period', '08:30', '09:20');
INSERT INTO PERIOD VALUES (10103, 10001, '2', 'Second period', '09:25', '10:15');
-- The same period code in another bell schedule: a second line, its own id.
INSERT INTO PERIOD VALUES (10104, 10002, '1', 'First period (half day)', '08:30', '09:00');
INSERT INTO PERIOD VALUES (10105, 10003, '1', 'High school first', '07:50', '08:40');

CREATE TABLE SCHOOL_CALENDAR (
    PK_ID INTEGER,
    FK_SCHOOL_CALENDAR_NO INTEGER,
    CALENDAR_DATE DATE,
    DAY_POSSIBLE INTEGER,
    DAY_CYCLE VARCHAR(4),
    FK_BELLCODE INTEGER
);

-- Calendar 101 (Main, regular bells).
INSERT INTO SCHOOL_CALENDAR VALUES (11001, 101, '2025-09-03', 1, 'A', 10001);
INSERT INTO SCHOOL_CALENDAR VALUES (11002, 101, '2025-09-04', 1, 'B', 10001);
-- A "*" cycle day is written without a cycle.
INSERT INTO SCHOOL_CALENDAR VALUES (11003, 101, '2025-12-19', 0, '*', 10001);
INSERT INTO SCHOOL_CALENDAR VALUES (11004, 101, '2026-02-02', 1, 'A', 10001);
INSERT INTO SCHOOL_CALENDAR VALUES (11005, 101, '2026-03-13', 1, NULL, 10001);
INSERT INTO SCHOOL_CALENDAR VALUES (11006, 101, '2026-03-16', 1, 'B', 10001);
-- Days that follow another bell schedule than their calendar's, or none:
-- not in the calendar file.
INSERT INTO SCHOOL_CALENDAR VALUES (11007, 101, '2026-03-17', 1, 'A', 10002);
INSERT INTO SCHOOL_CALENDAR VALUES (11008, 101, '2026-03-18', 1, 'B', NULL);
-- Calendar 102 (Kindergarten, half days).
INSERT INTO SCHOOL_CALENDAR VALUES (11101, 102, '2025-09-08', 1, 'A', 10002);
INSERT INTO SCHOOL_CALENDAR VALUES (11102, 102, '2026-03-16', 1, 'A', 10002);
-- The other school's day.
INSERT INTO SCHOOL_CALENDAR VALUES (11201, 104, '2025-08-28', 1, 'A', 10003);
