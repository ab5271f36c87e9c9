-- The newer layout without terms and sections, and with global courses that
-- have no year. The terms and sections files are then not written (not an
-- error), while the courses and the section calendar fail under their
-- guards: the courses after all their columns are declared, the section
-- calendar at its first table.
DROP TABLE SEMESTER;
DROP TABLE SECTION;
ALTER TABLE GLOBAL_COURSE DROP COLUMN YEAR;
