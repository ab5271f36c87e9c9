-- Addresses (lodgings) of contacts: a zip key (50-places.sql) with an
-- optional PLUS4 part, and the parts of the first address line, each of
-- them missing in turn below.

CREATE TABLE LODGING (
    PK_ID INTEGER,
    FK_ZIP INTEGER,
    PLUS4 VARCHAR(4),
    HOUSE_NO VARCHAR(10),
    LETTER VARCHAR(2),
    DIRECTION VARCHAR(2),
    STREET VARCHAR(40),
    STREET2 VARCHAR(40),
    APT VARCHAR(10),
    OUT_OF_DISTRICT VARCHAR(1)
);

-- Every part and a PLUS4: "02134-1234", "12 B N Harbour Rd, Unit block, apt 4".
INSERT INTO LODGING VALUES (8001, 5001, '1234', '12', 'B', 'N', 'Harbour Rd', 'Unit block', '4', 'N');
-- No house number; a zip without city and no PLUS4: "Elm St, apt 7".
INSERT INTO LODGING VALUES (8002, 5002, NULL, NULL, NULL, NULL, 'Elm St', NULL, '7', NULL);
-- The lodging of the contacts outside the run.
INSERT INTO LODGING VALUES (8003, 5001, NULL, '1', NULL, NULL, 'Mill Rd', NULL, NULL, NULL);
-- No street; a PLUS4 of blanks reads empty: the bare zip, "30, apt 2B".
INSERT INTO LODGING VALUES (8004, 5003, '    ', '30', NULL, NULL, NULL, NULL, '2B', 'Y');
-- No letter, no second line; a zip key the lookup lacks (zip, city and
-- state all read "5999"): "7 S Quarry Ln, apt 2".
INSERT INTO LODGING VALUES (8005, 5999, NULL, '7', NULL, 'S', 'Quarry Ln', NULL, '2', NULL);
-- The second line alone, and a PLUS4 without a zip key: all zip columns
-- empty, "PO Box 17".
INSERT INTO LODGING VALUES (8006, NULL, '9999', NULL, NULL, NULL, NULL, 'PO Box 17', NULL, NULL);
-- No apartment: "02134-0042", "5 Birch Ave".
INSERT INTO LODGING VALUES (8007, 5001, '0042', '5', NULL, NULL, 'Birch Ave', NULL, NULL, 'N');
-- No part at all: an empty address line.
INSERT INTO LODGING VALUES (8008, 5002, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
