-- Addresses of contacts, older layout: zip codes are their own keys
-- (50-places.sql), with an optional PLUS4 part and a district.

CREATE TABLE LODGING (
    LODGING_SEQ_NUMBER INTEGER,
    ZIPCODE VARCHAR(10),
    PLUS4 VARCHAR(4),
    DISTRICT VARCHAR(20),
    HOUSE_NO VARCHAR(10),
    LETTER VARCHAR(2),
    DIRECTION VARCHAR(2),
    STREET VARCHAR(40),
    STREET2 VARCHAR(40),
    APT VARCHAR(10)
);

-- Every part and a PLUS4: "02134-1234", "12 B N Harbour Rd, Unit block, apt 4".
INSERT INTO LODGING VALUES (1, '02134', '1234', 'North', '12', 'B', 'N', 'Harbour Rd', 'Unit block', '4');
-- No house number, no PLUS4: "10001", "Elm St, apt 7".
INSERT INTO LODGING VALUES (2, '10001', NULL, NULL, NULL, NULL, NULL, 'Elm St', NULL, '7');
-- The lodging of the contacts outside the run.
INSERT INTO LODGING VALUES (3, '02134', NULL, NULL, '1', NULL, NULL, 'Mill Rd', NULL, NULL);
-- No street; a zip code ZIP lacks (zip, city and state read "99999") and a
-- PLUS4 of blanks (reads empty): "30, apt 2B".
INSERT INTO LODGING VALUES (4, '99999', '    ', 'South', '30', NULL, NULL, NULL, NULL, '2B');
-- The second line alone, and a PLUS4 without a zip code: all zip columns
-- empty, "PO Box 17".
INSERT INTO LODGING VALUES (5, NULL, '9999', NULL, NULL, NULL, NULL, NULL, 'PO Box 17', NULL);
-- No apartment and no letter: "02134-0042", "7 S Quarry Ln".
INSERT INTO LODGING VALUES (6, '02134', '0042', NULL, '7', NULL, 'S', 'Quarry Ln', NULL, NULL);
