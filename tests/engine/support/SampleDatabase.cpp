/*
 * Loads the sample scripts once per driver, layout and variant into a template database and makes
 * each SampleDatabase a copy of it. Template fills a process-wide map on first request, and a test
 * environment empties that map when the tests end. The PostgreSQL helpers open connections of
 * their own, either to the copy or to the server's maintenance data source. SampleReader adds a
 * login role to one copy and drops it again.
 */
#include "engine/support/SampleDatabase.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/TestSupport.h"

#ifndef KORVADEL_SAMPLE_DIR
#error "KORVADEL_SAMPLE_DIR must name sample/"
#endif

namespace {

const char* DriverSuffix(TestDriver driver)
{
    return driver == TestDriver::kSqlite ? "sqlite" : "postgres";
}

std::string SampleFolder(SampleLayout layout)
{
    return std::string(KORVADEL_SAMPLE_DIR) + "/" + SampleLayoutName(layout);
}

}  // namespace

const char* SampleLayoutName(SampleLayout layout)
{
    return layout == SampleLayout::kNew ? "new" : "old";
}

// Scripts whose names start with a digit come first, sorted as text, so 10 would come before 2 and
// numbers need equal width. The engine script and the catalogue are appended after the sort, which
// keeps them last whatever their names.
std::vector<std::string> SampleScripts(SampleLayout layout, TestDriver driver)
{
    namespace fs = std::filesystem;
    std::vector<std::string> scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder(layout))) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) && entry.path().extension() == ".sql") {
            scripts.push_back(entry.path().string());
        }
    }
    std::sort(scripts.begin(), scripts.end());
    scripts.push_back(SampleFolder(layout) + "/engine-" + DriverSuffix(driver) + ".sql");
    scripts.push_back(std::string(KORVADEL_SAMPLE_DIR) + "/catalogue-" + DriverSuffix(driver) + ".sql");
    return scripts;
}

namespace {

// A loaded sample, the original every SampleDatabase of its kind copies.
struct SampleTemplate {
    // Set only after the scripts have all run, so a non-null pointer means the template is ready
    // to copy.
    std::unique_ptr<TestDatabase> database;
    std::vector<std::string> tables;
};

using TemplateKey = std::tuple<TestDriver, SampleLayout, std::string>;

// A static inside the function is built on first use, so it does not depend on the order in which
// other globals are initialized.
std::map<TemplateKey, SampleTemplate>& Templates()
{
    static std::map<TemplateKey, SampleTemplate> templates;
    return templates;
}

// The templates go with the tests, while the drivers are still there.
class DropTemplates : public ::testing::Environment {
public:
    void TearDown() override { Templates().clear(); }
};

// Registers the environment during static initialization, before the tests start. GoogleTest takes
// ownership of the object, and the comma expression only gives the constant a value.
const bool kDropTemplatesAtEnd = (::testing::AddGlobalTestEnvironment(new DropTemplates), true);

// Returns the template, loading it on the first request for its key. The reference stays valid
// while other templates are added, because a std::map does not move its elements.
const SampleTemplate& Template(TestDriver driver, SampleLayout layout, const char* variant)
{
    SampleTemplate& sample = Templates()[{driver, layout, variant != nullptr ? variant : ""}];
    if (sample.database) {
        return sample;
    }
    auto database = std::make_unique<TestDatabase>(driver, false);
    // Collects table names from the layout's scripts: "CREATE TABLE STU_BASE (" gives STU_BASE.
    // Variant scripts are not scanned, so MoveTablesUnderPrefix does not move a table that only a
    // variant creates.
    static const std::regex kCreate(R"(CREATE TABLE ([A-Z_0-9]+))");
    for (const std::string& script : SampleScripts(layout, driver)) {
        const std::string sql = ReadFileBytes(script);
        // An empty result is taken for a missing script, so a script may not be left empty.
        if (sql.empty()) {
            throw std::runtime_error("missing sample script " + script);
        }
        database->RunScript(sql);
        for (std::sregex_iterator it(sql.begin(), sql.end(), kCreate), end; it != end; ++it) {
            sample.tables.push_back((*it)[1]);
        }
    }
    if (driver == TestDriver::kSqlite) {
        // A bad LoadExt path does not fail the connection: check the function.
        database->RunScript("SELECT to_date('20240131', 'YYYYMMDD');");
    }
    if (variant != nullptr) {
        const std::string base = std::string(KORVADEL_SAMPLE_DIR) + "/variants/" + variant;
        database->RunScript(ReadFileBytes(base + ".sql"));
        // What only the driver's own SQL can write follows, when the variant has it.
        const std::string own = base + "-" + DriverSuffix(driver) + ".sql";
        if (std::filesystem::exists(own)) {
            database->RunScript(ReadFileBytes(own));
        }
    }
    sample.database = std::move(database);
    return sample;
}

}  // namespace

// The base class is initialized first, so its call loads the template when needed and the second
// call only finds it. A failed load throws before the object exists.
SampleDatabase::SampleDatabase(TestDriver driver, SampleLayout layout, const char* variant)
    : TestDatabase(CopyOf{*Template(driver, layout, variant).database}),
      tables_(Template(driver, layout, variant).tables)
{
}

// For PostgreSQL the schema is the prefix up to its dot, so "KV." gives KV. For SQLite "KV_" turns
// STU_BASE into KV_STU_BASE. The list tables_ keeps the old names, so the move works once per
// database.
void SampleDatabase::MoveTablesUnderPrefix(const std::string& prefix)
{
    std::string sql;
    if (Driver() == TestDriver::kPostgres) {
        const std::string schema = prefix.substr(0, prefix.find('.'));
        sql = "CREATE SCHEMA " + schema + ";\n";
        for (const std::string& table : tables_) {
            sql += "ALTER TABLE " + table + " SET SCHEMA " + schema + ";\n";
        }
    } else {
        for (const std::string& table : tables_) {
            sql += "ALTER TABLE " + table + " RENAME TO " + prefix + table + ";\n";
        }
    }
    RunScript(sql);
}

std::string SampleDatabase::DatabaseName() const
{
    ado::Connection connection;
    connection.Open(AdoConnectionString());
    ado::Recordset name;
    name.Open("SELECT current_database()", connection);
    return name.Fields().Item(0).GetValue().AsText();
}

namespace {

// The maintenance data source the test databases are made through.
void OpenOnServer(ado::Connection& connection)
{
    // An unset variable gives an empty value; a null pointer must not reach the string
    // concatenation.
    const char* user = std::getenv("KORVADEL_PG_USER");
    const char* password = std::getenv("KORVADEL_PG_PASSWORD");
    connection.Open(std::string("Data Source=korvadel_pg_maintenance;User ID=") + (user ? user : "") +
                    ";Password=" + (password ? password : "") + ";");
}

}  // namespace

void SampleDatabase::RunOnServer(const std::string& sql) const
{
    ado::Connection connection;
    OpenOnServer(connection);
    connection.Execute(sql);
}

// PostgreSQL roles belong to the whole server, not to one database, so the database's name goes
// into the role's name to keep readers of different copies apart. The reader holds a reference to
// db, which must outlive it.
SampleReader::SampleReader(const SampleDatabase& db)
    : db_(db), name_(db.DatabaseName() + "_reader"), password_("korvadel-reader-pw")
{
    // The grant covers the tables that exist now. One created later needs a grant of its own.
    db_.Run("CREATE ROLE " + name_ + " LOGIN PASSWORD '" + password_ + "';"
            "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + name_ + ";");
}

SampleReader::~SampleReader()
{
    try {
        // PostgreSQL refuses to drop a role that still holds privileges, so DROP OWNED has to come
        // first.
        db_.Run("DROP OWNED BY " + name_ + "; DROP ROLE " + name_ + ";");
    } catch (const std::exception&) {
        // The server goes away with its folder at the end of the run.
    }
}

// Works from the maintenance connection, so that it does not end its own session. The count covers
// the sessions for which pg_terminate_backend returned true, cast because COUNT gives a bigint.
int SampleDatabase::EndSessions(const std::string& databaseName) const
{
    ado::Connection connection;
    OpenOnServer(connection);
    ado::Recordset ended;
    // OFFSET 0 keeps the database's filter ahead of the ending: no session
    // of another database is touched.
    ended.Open("SELECT CAST(COUNT(*) AS integer) FROM (SELECT pid FROM pg_stat_activity WHERE datname = '" +
                   databaseName + "' OFFSET 0) s WHERE pg_terminate_backend(s.pid)",
               connection);
    return ended.Fields().Item(0).GetValue().AsInt32();
}
