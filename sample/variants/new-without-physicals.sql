-- The newer layout without its physical examinations: the physicals step
-- fails under its guard, writes nothing and the run goes on.
DROP TABLE STU_PHYSICAL;
