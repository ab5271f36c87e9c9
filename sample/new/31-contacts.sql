-- Contacts of students: the people to call, with their names, a second name,
-- language, phones (kept as the user typed them), e-mail and education. The
-- links to students are in 32-contact-links.sql, addresses in 33-lodging.sql.

CREATE TABLE CONTACT (
    PK_ID INTEGER,
    FK_LODGING INTEGER,
    FIRST_NAME VARCHAR(40),
    LAST_NAME VARCHAR(40),
    MIDDLE_INIT VARCHAR(10),
    PREFIX VARCHAR(10),
    SUFFIX VARCHAR(10),
    FK_LANGUAGE INTEGER,
    NOTES VARCHAR(200),
    FIRST_NAME2 VARCHAR(40),
    LAST_NAME2 VARCHAR(40),
    MIDDLE_INIT2 VARCHAR(10),
    PREFIX2 VARCHAR(10),
    SUFFIX2 VARCHAR(10),
    PHONE VARCHAR(20),
    PHONE_UNLISTED VARCHAR(3),
    PHONE_EXTENSION VARCHAR(6),
    PHONE_DESCRIPTION VARCHAR(40),
    EMERGENCY_PHONE VARCHAR(20),
    EMERGENCY_UNLISTED VARCHAR(3),
    EMERGENCY_EXTENSION VARCHAR(6),
    EMERGENCY_DESCRIPTION VARCHAR(40),
    CELL_PHONE VARCHAR(20),
    CELL_UNLISTED VARCHAR(3),
    CELL_EXTENSION VARCHAR(6),
    CELL_DESCRIPTION VARCHAR(40),
    CELL2_PHONE VARCHAR(20),
    CELL2_UNLISTED VARCHAR(3),
    CELL2_EXTENSION VARCHAR(6),
    CELL2_DESCRIPTION VARCHAR(40),
    WORK1_PHONE VARCHAR(20),
    WORK1_UNLISTED VARCHAR(3),
    WORK1_EXTENSION VARCHAR(6),
    WORK1_DESCRIPTION VARCHAR(40),
    WORK2_PHONE VARCHAR(20),
    WORK2_UNLISTED VARCHAR(3),
    WORK2_EXTENSION VARCHAR(6),
    WORK2_DESCRIPTION VARCHAR(40),
    FAX_PHONE VARCHAR(20),
    FAX_DESCRIPTION VARCHAR(40),
    EMAIL1 VARCHAR(60),
    EMAIL2 VARCHAR(60),
    FK_EDUCATION_LEVEL INTEGER
);

-- Every name part, a second name with all five parts (OtherName "Ms. Helen J
-- Carter Sr."), every phone; unlisted flags 'N' (written empty), 'Y', '1',
-- 'yes' and 'no'. Mother of 1001 and guardian of 1003.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME, MIDDLE_INIT, PREFIX, SUFFIX, FK_LANGUAGE, NOTES,
    FIRST_NAME2, LAST_NAME2, MIDDLE_INIT2, PREFIX2, SUFFIX2,
    PHONE, PHONE_UNLISTED, PHONE_EXTENSION, PHONE_DESCRIPTION,
    EMERGENCY_PHONE, EMERGENCY_UNLISTED, EMERGENCY_EXTENSION, EMERGENCY_DESCRIPTION,
    CELL_PHONE, CELL_UNLISTED, CELL_EXTENSION, CELL_DESCRIPTION,
    CELL2_PHONE, CELL2_UNLISTED, CELL2_EXTENSION, CELL2_DESCRIPTION,
    WORK1_PHONE, WORK1_UNLISTED, WORK1_EXTENSION, WORK1_DESCRIPTION,
    FAX_PHONE, FAX_DESCRIPTION, EMAIL1, FK_EDUCATION_LEVEL)
VALUES (6001, 8001, 'Helen', 'Ashford', 'J', 'Dr.', 'PhD', 1, 'Prefers e-mail',
    'Helen', 'Carter', 'J', 'Ms.', 'Sr.',
    '(617) 555-0101', 'N', '12', 'Home',
    '617-555-0199', 'Y', NULL, 'Neighbour',
    '6175550102', '1', NULL, 'Mobile',
    '6175550103', 'yes', '9', 'Second mobile',
    '617 555 0150', 'no', '301', 'Harbour Clinic',
    '617-555-0160', 'Clinic fax', 'helen.ashford@example.org', 2);

-- Some name parts only: first and last (with CP1252 letters and an
-- apostrophe), a second name of prefix, first and last (OtherName "Mr. Tom
-- Neill"); a language and an education level that their lookups lack, no
-- phones. Father of 1002.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME, FK_LANGUAGE, FIRST_NAME2, LAST_NAME2, PREFIX2,
    FK_EDUCATION_LEVEL)
VALUES (6002, 8002, 'Tomás', 'O''Neill', 9, 'Tom', 'Neill', 'Mr.', 7);

-- A first name alone and no lodging: in the contact file, not in the
-- lodging file. Linked to 1004 by a relation the lookup lacks.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME) VALUES (6003, NULL, 'Grace');

-- Contacts of students outside the run: 1005 (inactive), 1009 (another
-- school) and 1010 (last year), 1006 (' A ': in the run, but the contact
-- query asks for 'A' exactly). No line in either file.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6004, 8003, 'Robert', 'Brooks');
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6005, 8003, 'Sarah', 'Foster');
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6006, 8003, 'Wei', 'Chen');

-- Notes with a TAB (dropped) and a line break (a blank), a Spanish speaker;
-- the contact of 1008, who has an inactive and an active record: one line.
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME, FK_LANGUAGE, NOTES, PHONE, PHONE_EXTENSION,
    EMAIL1, EMAIL2, FK_EDUCATION_LEVEL)
VALUES (6007, 8004, 'Lucia', 'Evans', 2, 'Call after 5pm	only
not before', '555-0177', 'x4', 'lucia@example.org', 'l.evans@example.net', 3);

-- Contacts whose addresses show the address-line cases (33-lodging.sql).
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6008, 8005, 'Owen', 'Hughes');
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6009, 8006, 'Nora', 'Quinn');
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6010, 8007, 'Peter', 'Ashford');
INSERT INTO CONTACT (PK_ID, FK_LODGING, FIRST_NAME, LAST_NAME) VALUES (6011, 8008, 'Ingrid', 'Müller');
