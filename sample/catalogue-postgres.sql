-- PostgreSQL: Oracle's catalogue view, which the extractor asks whether a
-- table or column exists, over every schema the user sees. Names in upper
-- case, as Oracle reports them, and varchar so the driver does not report
-- long columns. It lists what information_schema.columns lists (the columns
-- of tables, views and foreign tables that the user owns or holds a
-- privilege on), read from pg_catalog: information_schema's view costs a
-- fresh session over ten times as much, and every run asks it dozens of
-- times.
CREATE VIEW all_tab_columns AS
SELECT CAST(UPPER(c.relname) AS VARCHAR(128)) AS table_name,
       CAST(UPPER(a.attname) AS VARCHAR(128)) AS column_name
FROM pg_catalog.pg_attribute AS a
JOIN pg_catalog.pg_class AS c ON c.oid = a.attrelid
JOIN pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace
WHERE a.attnum > 0 AND NOT a.attisdropped
  AND c.relkind IN ('r', 'v', 'f', 'p')
  AND n.nspname NOT IN ('pg_catalog', 'information_schema')
  AND NOT pg_is_other_temp_schema(n.oid)
  AND (pg_has_role(c.relowner, 'USAGE')
       OR has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES'));
