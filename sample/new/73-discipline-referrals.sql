-- Discipline referrals, the students they concern and the infraction types
-- they name. The run writes the referrals of school 042 in year 25 (7701,
-- 7703), the referral data of the incidents that name one of them (7501),
-- its own students' referrals, and every referral's infractions.

CREATE TABLE DISCIPLINE_REFERRAL (
    PK_ID INTEGER,
    REFERRAL_NUMBER INTEGER,
    FK_STAFF INTEGER,
    REFERRAL_STATUS VARCHAR(10),
    FK_INCIDENT_LOCATION INTEGER,
    REFERRAL_NOTES VARCHAR(400),
    REFERRAL_DATE DATE,
    REFERRAL_TIME VARCHAR(8),
    YEAR INTEGER,
    FK_SCHOOL INTEGER
);

-- Incident 7501's referral: a known location and a note over two lines.
INSERT INTO DISCIPLINE_REFERRAL VALUES (7701, 31, 4001, 'Open', 7001, 'Seen by the principal.
Parents informed.', '2025-10-15', '09:00', 25, 1);
-- Last year's referral that incident 7503 names: the years differ, so no
-- referral line for that incident, and not in this year's referrals.
INSERT INTO DISCIPLINE_REFERRAL VALUES (7702, 30, 4002, 'Closed', 7001, 'Old case', '2025-04-01', '14:00', 24, 1);
-- No incident names it; a location nobody knows (its key passes through);
-- no status.
INSERT INTO DISCIPLINE_REFERRAL VALUES (7703, 32, 4003, NULL, 7999, NULL, '2026-03-02', NULL, 25, 1);
-- School 107's referral (its incident 7505 is 107's too): not listed.
INSERT INTO DISCIPLINE_REFERRAL VALUES (7704, 5, 4005, 'Open', 7003, 'Lindenfield case', '2025-11-12', '10:00', 25, 2);

CREATE TABLE DISCIPLINE_REFERRAL_STU (
    PK_ID INTEGER,
    FK_DISCIPLINE_REFERRAL INTEGER,
    FK_STU_BASE INTEGER
);

-- Two students of the run, one entered after the other but written first.
INSERT INTO DISCIPLINE_REFERRAL_STU VALUES (7711, 7701, 1006);
INSERT INTO DISCIPLINE_REFERRAL_STU VALUES (7712, 7701, 1002);
-- 'a' is not active: not written, though its referral is listed.
INSERT INTO DISCIPLINE_REFERRAL_STU VALUES (7713, 7703, 1007);
-- A student of school 107: not written.
INSERT INTO DISCIPLINE_REFERRAL_STU VALUES (7714, 7704, 1009);

-- Infraction types (7901-7903) a referral names. No school or year: the run
-- writes every row, 107's and last year's included.
CREATE TABLE DISCIPLINE_REFERRAL_INFRA (
    PK_ID INTEGER,
    FK_DISCIPLINE_REFERRAL INTEGER,
    FK_INFRACTION INTEGER
);

INSERT INTO DISCIPLINE_REFERRAL_INFRA VALUES (7721, 7701, 7901);
INSERT INTO DISCIPLINE_REFERRAL_INFRA VALUES (7722, 7701, 7902);
INSERT INTO DISCIPLINE_REFERRAL_INFRA VALUES (7723, 7702, 7901);
INSERT INTO DISCIPLINE_REFERRAL_INFRA VALUES (7724, 7704, 7903);
