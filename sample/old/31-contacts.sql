-- Contacts of students, older layout: keyed by a sequence number, with their
-- phones kept as area code, number and extension (the plain, emergency and
-- cell phones are laid out by the phone rule; beeper, work and fax numbers
-- go out as stored). Links are in 32-contact-links.sql, addresses in
-- 33-lodging.sql.

CREATE TABLE CONTACT (
    CONTACT_SEQ_NUMBER INTEGER,
    LODGING_SEQ_NUMBER INTEGER,
    FIRST_NAME VARCHAR(40),
    LAST_NAME VARCHAR(40),
    MIDDLE_INIT VARCHAR(10),
    PREFIX VARCHAR(10),
    SUFFIX VARCHAR(10),
    LANGUAGE_CODE VARCHAR(10),
    AREA_CODE VARCHAR(3),
    PHONE VARCHAR(20),
    EXTENSION VARCHAR(6),
    UNLISTED VARCHAR(1),
    DESCRIPTION VARCHAR(40),
    EMERGENCY_AREA_CODE VARCHAR(3),
    EMERGENCY_PHONE VARCHAR(20),
    EMERGENCY_EXTENSION VARCHAR(6),
    EMERGENCY_UNLISTED VARCHAR(1),
    EMERGENCY_DESCRIPTION VARCHAR(40),
    CELL_AREA_CODE VARCHAR(3),
    CELL_PHONE VARCHAR(20),
    CELL_EXTENSION VARCHAR(6),
    CELL_UNLISTED VARCHAR(1),
    CELL_DESCRIPTION VARCHAR(40),
    BEEPER_NUMBER VARCHAR(20),
    BEEPER_DESCRIPTION VARCHAR(40),
    WORK1_AREA_CODE VARCHAR(3),
    WORK1_PHONE VARCHAR(20),
    WORK1_EXTENSION VARCHAR(6),
    WORK1_UNLISTED VARCHAR(1),
    WORK1_DESCRIPTION VARCHAR(40),
    WORK2_AREA_CODE VARCHAR(3),
    WORK2_PHONE VARCHAR(20),
    WORK2_EXTENSION VARCHAR(6),
    WORK2_UNLISTED VARCHAR(1),
    WORK2_DESCRIPTION VARCHAR(40),
    FAX_AREA_CODE VARCHAR(3),
    FAX_PHONE VARCHAR(20),
    FAX_DESCRIPTION VARCHAR(40),
    EMAIL1 VARCHAR(60),
    EMAIL2 VARCHAR(60),
    HEAD_OF_HOUSEHOLD VARCHAR(1),
    JOB_TITLE VARCHAR(40),
    BIRTH_DATE DATE,
    SEX VARCHAR(1),
    ETHNIC VARCHAR(10),
    NOTES VARCHAR(200)
);

-- Every name part and column. Phone with area code and extension ("617
-- 555-0101 x12"), emergency phone with neither ("555-0199"), cell phone with
-- area code only ("617 555-0102"); the work area codes and extensions are
-- read but not written. Notes with a line break.
INSERT INTO CONTACT VALUES (1, 1, 'Helen', 'Ashford', 'J', 'Dr.', 'PhD', 'ENG',
    '617', '5550101', '12', 'N', 'Home',
    NULL, '555-0199', NULL, 'Y', 'Neighbour',
    '617', '555 0102', NULL, 'N', 'Mobile',
    '555-0180', 'Pager',
    '617', '5550150', '301', 'N', 'Harbour Clinic',
    NULL, NULL, NULL, NULL, NULL,
    '617', '5550160', 'Clinic fax',
    'helen.ashford@example.org', 'h.ashford@example.net', 'Y', 'Dentist', '1985-04-12', 'F', 'H',
    'Prefers e-mail
after 5pm');

-- First and last name only (CP1252 letters and an apostrophe), a language
-- code the lookup lacks. Phone without area code but with an extension
-- ("555-0177 x4"), an emergency phone that cannot be laid out ("CALL
-- OFFICE", kept as typed, with a warning), no cell phone.
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME, LANGUAGE_CODE,
    PHONE, EXTENSION, EMERGENCY_PHONE, SEX)
VALUES (2, 2, 'Tomás', 'O''Neill', 'ZZZ', '5550177', '4', 'CALL OFFICE', 'M');

-- A first name alone; a cell number too short to lay out, with an area code
-- and an extension ("61-555 x9" kept, with a warning), and no lodging.
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LANGUAGE_CODE,
    CELL_AREA_CODE, CELL_PHONE, CELL_EXTENSION)
VALUES (3, NULL, 'Grace', 'SPA', '61', '555', '9');

-- Contacts of students outside the run (S1005 inactive, S1006 ' A ', S1009
-- another school, S1010 last year): no lines.
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME, PHONE)
VALUES (4, 3, 'Robert', 'Brooks', 'NOT A NUMBER');
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME) VALUES (5, 3, 'Wei', 'Chen');
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME) VALUES (6, 3, 'Sarah', 'Foster');

-- Contacts whose addresses show the address-line cases (33-lodging.sql).
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME) VALUES (7, 4, 'Peter', 'Ashford');
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME) VALUES (8, 5, 'Ingrid', 'Müller');
INSERT INTO CONTACT (CONTACT_SEQ_NUMBER, LODGING_SEQ_NUMBER, FIRST_NAME, LAST_NAME) VALUES (9, 6, 'Owen', 'Nowak');
