-- Links between students and their contacts: the relation, who may pick the
-- student up and on which days, custody, residence and the call order. One
-- line per link in both contact files.

CREATE TABLE CONTACT_LINK (
    PK_ID INTEGER,
    FK_CONTACT INTEGER,
    FK_STU_BASE INTEGER,
    FK_RELATION INTEGER,
    SAT_PICK_UP VARCHAR(5),
    SUN_PICK_UP VARCHAR(5),
    MON_PICK_UP VARCHAR(5),
    TUE_PICK_UP VARCHAR(5),
    WED_PICK_UP VARCHAR(5),
    THU_PICK_UP VARCHAR(5),
    FRI_PICK_UP VARCHAR(5),
    CAN_PICK_UP_STUDENT VARCHAR(5),
    RELATION_LEGAL VARCHAR(5),
    RELATION_RESIDES VARCHAR(5),
    PRIORITY INTEGER
);

-- Mother (a known relation). The pick-up values '1', 'X', 'yes', 'Y' read
-- "Y"; '0', 'n', 'No' read "N"; 'maybe' reads empty. Tuesday '0' is written
-- after Wednesday 'Y'.
INSERT INTO CONTACT_LINK VALUES (7001, 6001, 1001, 5101, '1', 'X', 'yes', '0', 'Y', 'n', 'No', 'YES', 'y', 'maybe', 1);
-- The same contact for a second student: a line of its own. A relation
-- whose description is empty, no pick-up values at all.
INSERT INTO CONTACT_LINK VALUES (7002, 6001, 1003, 5103, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
-- Father; a lower-case 'x' is not "X"; no call order.
INSERT INTO CONTACT_LINK VALUES (7003, 6002, 1002, 5102, 'x', NULL, NULL, NULL, NULL, NULL, NULL, 'N', 'Y', 'Y', NULL);
-- A relation key the lookup lacks: written as the key.
INSERT INTO CONTACT_LINK VALUES (7004, 6003, 1004, 5199, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, 3);
-- Students outside the run: no lines.
INSERT INTO CONTACT_LINK VALUES (7005, 6004, 1005, 5102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO CONTACT_LINK VALUES (7006, 6005, 1009, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO CONTACT_LINK VALUES (7007, 6005, 1010, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO CONTACT_LINK VALUES (7008, 6006, 1006, 5102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
-- 1008 has two school records in the year, one active: one line.
INSERT INTO CONTACT_LINK VALUES (7009, 6007, 1008, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Y', NULL, NULL, 1);
-- A link to a contact that does not exist: no line.
INSERT INTO CONTACT_LINK VALUES (7010, 6999, 1011, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 9);
-- The address cases of 33-lodging.sql; 1001 and 1003 have two contacts.
INSERT INTO CONTACT_LINK VALUES (7011, 6010, 1001, 5102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2);
INSERT INTO CONTACT_LINK VALUES (7012, 6008, 1011, 5102, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO CONTACT_LINK VALUES (7013, 6009, 1012, 5103, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO CONTACT_LINK VALUES (7014, 6011, 1003, 5101, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
