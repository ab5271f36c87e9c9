-- Grade comments in several languages; the run reads the English ones
-- (language code 'ENG', key 1).

CREATE TABLE GRADE_COMMENT_LANG (
    FK_GRADE_COMMENT INTEGER,
    FK_LANGUAGE INTEGER,
    GRADE_COMMENT_DESC VARCHAR(60)
);

INSERT INTO GRADE_COMMENT_LANG VALUES (8501, 1, 'Works hard');
INSERT INTO GRADE_COMMENT_LANG VALUES (8501, 2, 'Trabaja mucho');
-- Only in Spanish: not looked up, the key passes unchanged.
INSERT INTO GRADE_COMMENT_LANG VALUES (8502, 2, 'Participa');
-- An English comment without description.
INSERT INTO GRADE_COMMENT_LANG VALUES (8503, 1, NULL);
