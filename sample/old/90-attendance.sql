-- Attendance codes of the older layout: daily codes (marked inactive by
-- 'Y'), reasons and cut reasons, and daily attendance by date.

CREATE TABLE ATCODE (
    ATCODE VARCHAR(10),
    ATCODE_DESC VARCHAR(40),
    LEGALITY VARCHAR(4),
    DAYS_ABS NUMERIC(4,2),
    DAYS_TDY NUMERIC(4,2),
    INACTIVE_ATCODE VARCHAR(1)
);

INSERT INTO ATCODE VALUES ('P', 'Present', NULL, 0, 0, NULL);
INSERT INTO ATCODE VALUES ('AE', 'Absent excused', 'E', 1, 0, 'N');
-- Marked inactive: not in the file.
INSERT INTO ATCODE VALUES ('OLD', 'Retired code', 'U', 1, 0, 'Y');

CREATE TABLE REAS_504 (
    REASON_CODE VARCHAR(10),
    REASON_DESC VARCHAR(40)
);

INSERT INTO REAS_504 VALUES ('ILL', 'Illness');
INSERT INTO REAS_504 VALUES ('APT', NULL);

CREATE TABLE CUT_REAS (
    SCHOOL VARCHAR(10),
    CUT_CODE VARCHAR(10),
    CUT_CODE_DESC VARCHAR(40),
    LEGALITY VARCHAR(4),
    DAYS_ABS NUMERIC(4,2),
    DAYS_TDY NUMERIC(4,2)
);

INSERT INTO CUT_REAS VALUES ('042', 'CUT', 'Cut class', 'U', 0, 0);
INSERT INTO CUT_REAS VALUES ('042', 'LATE', 'Late to class', 'E', 0, 1);
INSERT INTO CUT_REAS VALUES ('107', 'CUT', 'Other school', 'U', 0, 0);

-- Daily attendance by date; a run reads it only in the newer layout.
CREATE TABLE STU_STADAY (
    START_YY VARCHAR(4),
    SCHOOL VARCHAR(10),
    STUDENT_ID VARCHAR(10),
    STA_DATE DATE,
    STA_TIME VARCHAR(8),
    ATCODE VARCHAR(10)
);

INSERT INTO STU_STADAY VALUES ('2025', '042', 'S1001', '2025-09-04', NULL, 'AE');
