-- Terms (semesters) of a school: each marks the segments it spans with a
-- flag "Y" (S1_CD to S12_CD); its dates are the begin date of its first
-- and the end date of its last segment in the segment dates of the
-- school's current year (60-terms.sql: segment 1 from 03/09/2025 to
-- 30/01/2026, segment 2 without begin date to 19/06/2026). Only a flag
-- that reads exactly "Y" after trimming counts.

-- More segment dates of school 042 in 2025, and of another school and
-- year, which the terms of the run never use.
INSERT INTO SEM_DATE VALUES ('2025', '042', '3', '2025-09-03', '2025-11-14');
INSERT INTO SEM_DATE VALUES ('2025', '042', '7', '2026-04-13', '2026-06-19');
INSERT INTO SEM_DATE VALUES ('2025', '107', '3', '2025-08-28', '2025-10-31');
INSERT INTO SEM_DATE VALUES ('2024', '042', '7', '2025-04-14', '2025-06-20');

CREATE TABLE SEMESTER (
    START_YY VARCHAR(4),
    SCHOOL VARCHAR(10),
    SEMESTER VARCHAR(10),
    SEM_CODE VARCHAR(4),
    S1_CD VARCHAR(3),
    S2_CD VARCHAR(3),
    S3_CD VARCHAR(3),
    S4_CD VARCHAR(3),
    S5_CD VARCHAR(3),
    S6_CD VARCHAR(3),
    S7_CD VARCHAR(3),
    S8_CD VARCHAR(3),
    S9_CD VARCHAR(3),
    S10_CD VARCHAR(3),
    S11_CD VARCHAR(3),
    S12_CD VARCHAR(3)
);

-- Segments 1 and 2: 03/09/2025 to 19/06/2026.
INSERT INTO SEMESTER VALUES ('2025', '042', 'YEAR', 'FY', 'Y', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N');
-- Segment 1 alone: both dates from it.
INSERT INTO SEMESTER VALUES ('2025', '042', 'SEM1', 'S1', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N');
-- Segments 3 and 7: the segments between are not looked at.
INSERT INTO SEMESTER VALUES ('2025', '042', 'Q1Q4', 'Q', 'N', 'N', 'Y', 'N', 'N', 'N', 'Y', 'N', 'N', 'N', 'N', 'N');
-- ' Y ' counts after trimming; segment 2 has no begin date.
INSERT INTO SEMESTER VALUES ('2025', '042', 'SEM2', 'S2', 'N', ' Y ', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL);
-- 'y', 'Yes' and '1' do not count: no dates.
INSERT INTO SEMESTER VALUES ('2025', '042', 'NONE', 'N', 'y', 'Yes', '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, NULL);
-- Segment 12 has no dates: none for the term.
INSERT INTO SEMESTER VALUES ('2025', '042', 'LATE', 'L', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    NULL, 'Y');
-- Last year's term of the school is written too (there is no year
-- condition), with the current year's dates of its segment 7.
INSERT INTO SEMESTER VALUES ('2024', '042', 'SUM24', 'SU', 'N', 'N', 'N', 'N', 'N', 'N', 'Y', 'N', 'N', 'N', 'N', 'N');
-- The other school's term: not written.
INSERT INTO SEMESTER VALUES ('2025', '107', 'SEM1', 'S1', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N');
