-- The sample Korvadel database, older layout ("old_1": STU_SCH, no
-- STU_SCHOOL). Schools have no key column: the number is the key. School
-- years are start years ('2025' for 2025-2026), found through the school
-- calendar's days. Everything here is invented; tests take 2026-03-16 as
-- today.

CREATE TABLE SCH_BASE (
    SCHOOL VARCHAR(10),
    NAME VARCHAR(60)
);

INSERT INTO SCH_BASE VALUES ('042', 'Harbour View Primary');
INSERT INTO SCH_BASE VALUES ('107', 'Lindenfield High');
-- Its students are all inactive: never listed.
INSERT INTO SCH_BASE VALUES ('215', 'Old Mill School');

-- One row per school day.
CREATE TABLE SCH_CAL (
    START_YY VARCHAR(4),
    CAL_CODE VARCHAR(4),
    SCHOOL VARCHAR(10),
    SCH_DATE DATE,
    DAY_TYPE VARCHAR(4),
    EVENT VARCHAR(40),
    TRACK_CODE VARCHAR(4),
    EVENT_DURATION VARCHAR(10)
);

INSERT INTO SCH_CAL VALUES ('2024', 'M', '042', '2024-09-04', 'A', NULL, NULL, NULL);
INSERT INTO SCH_CAL VALUES ('2024', 'M', '042', '2025-06-27', 'B', 'Last day', NULL, NULL);
INSERT INTO SCH_CAL VALUES ('2025', 'M', '042', '2025-09-03', 'A', 'First day', 'T1', 'FULL');
INSERT INTO SCH_CAL VALUES ('2025', 'M', '042', '2025-12-19', 'B', 'Winter concert', 'T1', 'HALF');
INSERT INTO SCH_CAL VALUES ('2025', 'M', '042', '2026-03-16', 'A', NULL, 'T1', NULL);
INSERT INTO SCH_CAL VALUES ('2025', 'K', '042', '2026-06-19', 'B', 'Last day', NULL, NULL);
INSERT INTO SCH_CAL VALUES ('2025', 'M', '107', '2025-08-28', 'A', NULL, NULL, NULL);
INSERT INTO SCH_CAL VALUES ('2025', 'M', '107', '2026-06-12', 'B', NULL, NULL, NULL);
