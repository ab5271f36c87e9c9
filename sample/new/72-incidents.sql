-- Conduct incidents, the students involved in them and the students'
-- infractions. The run writes the incidents of school 042 in year 25 (7501
-- to 7503) with one note each, the parts its own students took in any
-- incident of the school, and every infraction of the database. Locations,
-- contexts, alcohol/drug and weapon types are in 70-conduct-codes.sql,
-- referrals in 73-discipline-referrals.sql.

CREATE TABLE INCIDENT (
    PK_ID INTEGER,
    INCIDENT_NUMBER INTEGER,
    INCIDENT_DATE DATE,
    INCIDENT_TIME VARCHAR(8),
    FK_INCIDENT_LOCATION INTEGER,
    COST_OF_DAMAGES NUMERIC(10,2),
    REPORTED_TO_POLICE VARCHAR(3),
    ARREST_MADE VARCHAR(3),
    NUMBER_OF_VICTIMS INTEGER,
    COMPLAINT_FILED VARCHAR(3),
    NUMBER_OF_NON_FIREARMS INTEGER,
    NUMBER_OF_FIREARMS INTEGER,
    FK_INFRACTION_CONTEXT INTEGER,
    FK_DISCIPLINE_REFERRAL INTEGER,
    INCIDENT_NOTES VARCHAR(400),
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40),
    YEAR INTEGER,
    FK_SCHOOL INTEGER
);

-- Location and context known (Playground, During class); a note over two
-- lines with two user fields; referred by 7701.
INSERT INTO INCIDENT VALUES (7501, 12, '2025-10-14', '10:35', 7001, 150, 'Y', 'no', 2, 'yes', 1, 0, 7101, 7701,
    'Fight at the swings.
Both sent home.', 'Caught on camera', NULL, 'Parents called', NULL, NULL, 25, 1);
-- A location without a description (empty text) and a context of last year
-- (its key passes through); no note, USER_FLD2 and USER_FLD4 only; flags
-- '0', '1' and 'X'; no referral.
INSERT INTO INCIDENT VALUES (7502, 13, '2026-01-20', '08:05', 7002, NULL, '0', '1', NULL, 'X', NULL, NULL, 7102, NULL,
    NULL, NULL, 'Bus 4', NULL, 'Driver report', NULL, 25, 1);
-- A location of school 107 (its key passes through) and no context; damages
-- in cents; a firearm; its referral (7702) is of last year: no referral line.
INSERT INTO INCIDENT VALUES (7503, 14, '2026-02-09', '13:50', 7003, 89.99, 'Yes', NULL, 0, 'n', 0, 1, NULL, 7702,
    'Teacher''s bag searched', NULL, NULL, NULL, NULL, 'Closed', 25, 1);
-- Last year at 042, and this year at 107: not in the incident files.
INSERT INTO INCIDENT VALUES (7504, 9, '2025-03-03', '09:00', 7001, NULL, 'N', 'N', 1, 'N', 0, 0, 7101, NULL,
    'Last year', NULL, NULL, NULL, NULL, NULL, 24, 1);
INSERT INTO INCIDENT VALUES (7505, 3, '2025-11-11', '11:11', 7003, NULL, 'N', 'N', 0, 'N', 0, 0, NULL, 7704,
    'At Lindenfield', NULL, NULL, NULL, NULL, NULL, 25, 2);

CREATE TABLE STU_INCIDENT (
    PK_ID INTEGER,
    FK_STU_BASE INTEGER,
    FK_INCIDENT INTEGER,
    COST_OF_DAMAGES NUMERIC(10,2),
    REPORTED_TO_POLICE VARCHAR(3),
    ARREST_MADE VARCHAR(3),
    NUMBER_OF_VICTIMS INTEGER,
    COMPLAINT_FILED VARCHAR(3),
    FK_EDUCATION_PROVIDED INTEGER,
    ALTERNATIVE_PLACEMENT VARCHAR(3),
    PERMANENT_SUSPENSION VARCHAR(3),
    NUMBER_OF_NON_FIREARMS INTEGER,
    NUMBER_OF_FIREARMS INTEGER,
    STU_INCIDENT_NOTES VARCHAR(400),
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40),
    FK_SCHOOL INTEGER
);

-- Two students of the run in incident 7501: the education provided passes
-- through as its key (no lookup fills it); a note over two lines.
INSERT INTO STU_INCIDENT VALUES (7511, 1002, 7501, 75, 'Y', 'N', 1, 'Y', 7951, 'yes', 'no', 1, 0,
    'Started it.
Apologised next day.', 'Detention', NULL, NULL, NULL, 'Week 7', 1);
INSERT INTO STU_INCIDENT VALUES (7512, 1001, 7501, 75, 'Y', 'N', 1, 'Y', NULL, 'N', 'N', 0, 0,
    NULL, NULL, NULL, NULL, NULL, NULL, 1);
-- An inactive student (1005) in the same incident: not written, though the
-- incident is.
INSERT INTO STU_INCIDENT VALUES (7513, 1005, 7501, NULL, 'N', 'N', 0, 'N', NULL, 'N', 'N', 0, 0,
    'Witness', NULL, NULL, NULL, NULL, NULL, 1);
-- A student of the run in last year's incident: written (no year condition).
INSERT INTO STU_INCIDENT VALUES (7514, 1003, 7504, NULL, 'N', 'N', 1, 'N', NULL, 'N', 'N', 0, 0,
    'Last year', NULL, 'Reviewed', NULL, NULL, NULL, 1);
-- A student of school 107 in its incident: not written.
INSERT INTO STU_INCIDENT VALUES (7515, 1009, 7505, NULL, 'N', 'N', 0, 'N', NULL, 'N', 'Y', 0, 0,
    'Other school', NULL, NULL, NULL, NULL, NULL, 2);

-- Infractions of students, each an incident of its own in the import set.
-- The table names no student or school: the run writes them all.
CREATE TABLE STU_INFRACTION (
    PK_ID INTEGER,
    FK_STU_INCIDENT INTEGER,
    FK_STAFF INTEGER,
    FK_INFRACTION INTEGER,
    FK_WEAPON_TYPE INTEGER,
    PRIMARY_INFRACTION VARCHAR(3),
    INFRACTION_POINTS INTEGER,
    FK_ALCOHOL_DRUG_TYPE INTEGER,
    STU_INFRACTION_NOTES VARCHAR(400),
    USER_FLD1 VARCHAR(40),
    USER_FLD2 VARCHAR(40),
    USER_FLD3 VARCHAR(40),
    USER_FLD4 VARCHAR(40),
    USER_FLD5 VARCHAR(40)
);

-- A knife and a non-alcoholic beverage (alcohol related: the word is found
-- inside another); a note over two lines with two user fields. The key
-- 7501 is also an incident's: this one is written as "Inf_7501".
INSERT INTO STU_INFRACTION VALUES (7501, 7511, 4001, 7901, 7301, 'Y', 3, 7201,
    'Brought a can
to class', 'Confiscated', NULL, 'Returned', NULL, NULL);
-- A weapon type of school 107 (its key passes through) and marijuana (drug
-- related).
INSERT INTO STU_INFRACTION VALUES (7602, 7512, 4002, 7902, 7302, '0', NULL, 7202,
    NULL, NULL, NULL, NULL, NULL, NULL);
-- An alcohol/drug type without a description: the type and both flags empty.
INSERT INTO STU_INFRACTION VALUES (7603, 7514, 4003, 7901, NULL, 'N', 1, 7203,
    'Third warning', NULL, NULL, NULL, NULL, NULL);
-- No alcohol/drug type at all: the three columns empty.
INSERT INTO STU_INFRACTION VALUES (7604, 7511, NULL, 7903, NULL, NULL, 0, NULL,
    NULL, NULL, 'Phone', NULL, NULL, NULL);
-- A type no lookup row knows: its key is judged as text (not alcohol).
INSERT INTO STU_INFRACTION VALUES (7605, 7512, 4001, 7902, NULL, 'yes', 2, 7299,
    'Unknown substance', NULL, NULL, NULL, NULL, NULL);
-- An infraction in school 107's incident: written all the same.
INSERT INTO STU_INFRACTION VALUES (7606, 7515, 4005, 7901, 7301, 'Y', 5, 7201,
    'At Lindenfield', NULL, NULL, NULL, NULL, NULL);
