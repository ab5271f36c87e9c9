-- The older layout without its medical table: the four medical exports are
-- skipped and the run goes on.
DROP TABLE STUD_MED;
