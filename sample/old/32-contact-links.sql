-- Links between students and contacts, older layout: the relation code and
-- the pick-up flag go out as stored.

CREATE TABLE CONTACT_LINK (
    STUDENT_ID VARCHAR(10),
    CONTACT_SEQ_NUMBER INTEGER,
    RELATION VARCHAR(10),
    CAN_PICK_UP_STUDENT VARCHAR(1),
    PRIORITY INTEGER,
    NOTES VARCHAR(200)
);

-- A known relation code, notes with a line break.
INSERT INTO CONTACT_LINK VALUES ('S1001', 1, 'MO', 'Y', 1, 'Picks up
on Fridays');
-- The same contact for a second student: a line of its own.
INSERT INTO CONTACT_LINK VALUES ('S1003', 1, 'GU', NULL, 2, NULL);
-- A relation code RELATION lacks: written all the same.
INSERT INTO CONTACT_LINK VALUES ('S1002', 2, 'XX', 'N', NULL, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1004', 3, NULL, NULL, 1, NULL);
-- Students outside the run: no lines.
INSERT INTO CONTACT_LINK VALUES ('S1005', 4, 'FA', 'Y', 1, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1006', 5, 'FA', 'Y', 1, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1009', 6, 'MO', 'Y', 1, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1010', 6, 'MO', 'Y', 1, NULL);
-- A link to a contact that does not exist: no line.
INSERT INTO CONTACT_LINK VALUES ('S1001', 99, 'FA', NULL, 3, NULL);
-- The address cases of 33-lodging.sql.
INSERT INTO CONTACT_LINK VALUES ('S1001', 7, 'FA', NULL, 2, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1003', 8, 'MO', NULL, 1, NULL);
INSERT INTO CONTACT_LINK VALUES ('S1002', 9, 'FA', NULL, 1, NULL);
