-- PostgreSQL: Oracle's catalogue view, which the extractor asks whether a
-- table or column exists, over every schema the user sees. Names in upper
-- case, as Oracle reports them, and varchar so the driver does not report
-- long columns.
CREATE VIEW all_tab_columns AS
SELECT CAST(UPPER(table_name) AS VARCHAR(128)) AS table_name,
       CAST(UPPER(column_name) AS VARCHAR(128)) AS column_name
FROM information_schema.columns
WHERE table_schema NOT IN ('pg_catalog', 'information_schema');
