-- Variant: STU_CLASS_ATTENDANCE without its primary key's index, as the
-- large school had it before.
DROP INDEX BENCH_STU_CLASS_ATTENDANCE_PK;
