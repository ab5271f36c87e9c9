-- SQLite: Oracle's catalogue view, which the extractor asks whether a table
-- or column exists. Names in upper case, as Oracle reports them.
CREATE VIEW all_tab_columns AS
SELECT UPPER(m.name) AS table_name, UPPER(p.name) AS column_name
FROM sqlite_master AS m, pragma_table_info(m.name) AS p
WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite%' AND m.name <> 'all_tab_columns';
