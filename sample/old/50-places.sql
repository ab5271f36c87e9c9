-- Zip codes keyed by the code itself, and contact relations by their code.

CREATE TABLE ZIP (
    CODE VARCHAR(10),
    CITY_NAME VARCHAR(40),
    STATE_CODE VARCHAR(2)
);

INSERT INTO ZIP VALUES ('02134', 'Allston', 'MA');
INSERT INTO ZIP VALUES ('10001', 'New York', 'NY');

CREATE TABLE RELATION (
    RELATION VARCHAR(10),
    REL_DESC VARCHAR(40)
);

INSERT INTO RELATION VALUES ('MO', 'Mother');
INSERT INTO RELATION VALUES ('FA', 'Father');
