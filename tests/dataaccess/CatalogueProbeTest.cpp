#include "dataaccess/ODBCDataAccess.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "OdbcTestDatabase.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

struct ProbeCase {
    const char* name;
    int type;
    int flags;
    const char* table;
    const char* field;  // null: a table probe
    bool onSqlite;
    bool onPostgres;
    const char* logged;  // a level-8 line the probe writes, or null
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// VALUE_SAMPLES holds rows; EMPTY_SAMPLES none. The probes only read: the
// cases of a driver share one database (each sets the type and flags).
class CatalogueProbe : public ::testing::TestWithParam<std::tuple<TestDriver, ProbeCase>> {
protected:
    static void TearDownTestSuite() { shared_.Release(); }
    void SetUp() override { connected = shared_.Get(std::get<0>(GetParam())); }

    static SharedConnections shared_;
    ConnectedDataAccess* connected = nullptr;
};

SharedConnections CatalogueProbe::shared_("CREATE TABLE EMPTY_SAMPLES (ID INTEGER)");

TEST_P(CatalogueProbe, AnswersWithoutThrowing)
{
    if (!connected) {
        return;
    }
    const auto& [driver, c] = GetParam();
    ODBCDataAccess& db = *connected->db;
    db.databaseType = c.type;
    db.flags = c.flags;
    JobLog log(db);
    const bool found = c.field == nullptr ? db.DoTableExists(c.table) : db.DoFieldExists(c.table, c.field);
    EXPECT_EQ(driver == TestDriver::kSqlite ? c.onSqlite : c.onPostgres, found);
    if (c.logged != nullptr) {
        EXPECT_TRUE(log.Has(8, c.logged)) << c.logged;
    }
    EXPECT_EQ(nullptr, db.recordset);
}

const ProbeCase kProbeCases[] = {
    {"OracleTablePresent", 11, 0, "VALUE_SAMPLES", nullptr, true, true, nullptr},
    {"OracleTableLowerCase", 11, 0, "value_samples", nullptr, true, true, nullptr},
    {"OracleTableMissing", 11, 0, "NO_SUCH", nullptr, false, false, "Answered from the table's column list."},
    {"OracleTableWithOwnerPrefix", 11, 0, "KOR.VALUE_SAMPLES", nullptr, false, false, nullptr},
    {"OracleFieldPresent", 11, 0, "VALUE_SAMPLES", "LABEL", true, true, "Field Valid."},
    {"OracleFieldLowerCase", 11, 0, "value_samples", "label", true, true, "Field Valid."},
    {"OracleFieldMisspelt", 11, 0, "VALUE_SAMPLES", "LABELX", false, false, "Query RecordCount = 0"},
    {"OracleFieldOfMissingTable", 11, 0, "NO_SUCH", "LABEL", false, false, "Query RecordCount = 0"},
    {"SqliteTablePresent", 7, 0, "VALUE_SAMPLES", nullptr, true, false, nullptr},
    {"SqliteTableNameIsCaseSensitive", 7, 0, "value_samples", nullptr, false, false, nullptr},
    {"SqliteTableMissing", 7, 0, "NO_SUCH", nullptr, false, false, nullptr},
    {"SqliteFieldPresent", 7, 0, "VALUE_SAMPLES", "label", true, false, nullptr},
    {"SqliteFieldMissing", 7, 0, "VALUE_SAMPLES", "LAB", false, false, nullptr},
    {"PostgresTablePresent", 10, 0, "\"value_samples\"", nullptr, false, true, nullptr},
    {"PostgresTableNameIsCaseSensitive", 10, 0, "\"VALUE_SAMPLES\"", nullptr, false, false, nullptr},
    {"PostgresFieldPresent", 10, 0, "\"value_samples\"", "label", false, true, nullptr},
    {"TrialTemplateTablePresent", 11, 0x80, "VALUE_SAMPLES", nullptr, true, true, nullptr},
    {"TrialTemplateTableMissing", 11, 0x80, "NO_SUCH", nullptr, false, false, nullptr},
    {"TrialTemplateFieldPresent", 11, 0x80, "VALUE_SAMPLES", "LABEL", true, true, "Field Valid."},
    {"TrialTemplateFieldMissing", 11, 0x80, "VALUE_SAMPLES", "LABELX", false, false, nullptr},
    {"CountValueTablePresent", 21, 0, "VALUE_SAMPLES", nullptr, true, true, nullptr},
    {"CountValueEmptyTableReadsAsMissing", 21, 0, "EMPTY_SAMPLES", nullptr, false, false, nullptr},
    {"InformixFallsBackToCount", 18, 0, "VALUE_SAMPLES", nullptr, true, true, nullptr},
    {"InformixFieldCountOfEmptyTable", 18, 0, "EMPTY_SAMPLES", "ID", false, false,
     "Record Value =0"},
    {"XBaseTables", 2, 0, "VALUE_SAMPLES", nullptr, false, false, "Need to define USE_XBASE!!"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueProbe,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kProbeCases)),
                         CaseOnDriver<ProbeCase>);

class CatalogueProbeOnPlan : public ::testing::TestWithParam<TestDriver> {
protected:
    void SetUp() override
    {
        connected = Connected(GetParam(), ODBCDataAccess::kProbeBeforeAdding |
                                              ODBCDataAccess::kLogColumnsOfMissingField);
    }

    std::unique_ptr<ConnectedDataAccess> connected;
};

// A name holding an apostrophe stays inside its literal: the catalogue query
// runs and answers, no SQL error reaches the log.
TEST_P(CatalogueProbeOnPlan, ApostropheStaysInsideTheLiteral)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    JobLog log(db);
    EXPECT_FALSE(db.DoTableExists("O'NEIL"));
    EXPECT_FALSE(db.DoFieldExists("VALUE_SAMPLES", "X' OR 'A'='A"));
    EXPECT_FALSE(log.Mentions("COM Error Code"));
    EXPECT_TRUE(log.Has(8, "Query RecordCount = 0"));
}

// A table probe logs the name it was asked, then the statement that asks; a
// type with no statement logs the name alone.
TEST_P(CatalogueProbeOnPlan, TableProbeLogsTheNameThenItsStatement)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    const auto probeLines = [&db](int type) {
        db.databaseType = type;
        JobLog log(db);
        db.DoTableExists("VALUE_SAMPLES");
        std::vector<std::string> probes;
        for (const JobLog::Line& line : log.lines) {
            if (line.message.rfind("Table Exists query:", 0) == 0) {
                EXPECT_EQ(9, line.level);
                probes.push_back(line.message);
            }
        }
        return probes;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ((Lines{"Table Exists query:VALUE_SAMPLES",
                     "Table Exists query:SELECT DISTINCT table_name FROM all_tab_columns WHERE "
                     "UPPER(table_name) = UPPER('VALUE_SAMPLES')"}),
              probeLines(11));
    EXPECT_EQ((Lines{"Table Exists query:VALUE_SAMPLES", "Table Exists query:SELECT COUNT(*) FROM VALUE_SAMPLES"}),
              probeLines(14));
    EXPECT_EQ(Lines{"Table Exists query:VALUE_SAMPLES"}, probeLines(2));
}

// A type without a probe statement says nothing of the table or field: no
// answer, and no refusal a guard would skip.
TEST_P(CatalogueProbeOnPlan, ATypeWithoutAProbeAnswersNothing)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    for (const int type : {0, 17}) {
        db.databaseType = type;
        for (const bool field : {false, true}) {
            try {
                field ? db.DoFieldExists("VALUE_SAMPLES", "LABEL") : db.DoTableExists("VALUE_SAMPLES");
                ADD_FAILURE() << "answered, type " << type;
            } catch (const XSourceRefused& e) {
                ADD_FAILURE() << "refused, type " << type << ": " << e.what();
            } catch (const XException& e) {
                EXPECT_EQ(std::string("DB Type not defined for ") + (field ? "Field" : "Table") +
                              "Exists yet, feel free to do so.",
                          e.what());
            }
        }
    }
}

TEST_P(CatalogueProbeOnPlan, MissingTableIsRefusedOrLeftOut)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    JobLog log(db);
    // The catalogue lists only what the user may read: the message says so.
    const char* refusal = "Table does not exist : NO_SUCH (or the database user may not read it)";
    EXPECT_EQ(nullptr, db.AddTable("NO_SUCH", "NO_SUCH", "n", false));
    EXPECT_TRUE(log.Has(8, refusal));
    try {
        db.AddTable("KOR.NO_SUCH", "NO_SUCH", "", true);
        FAIL() << "no exception";
    } catch (const XSourceRefused& e) {
        EXPECT_STREQ(refusal, e.what());
    }
    EXPECT_TRUE(log.Has(2, refusal));
    EXPECT_EQ(0, db.tables.Count());
}

// A probe that could not ask the catalogue is no answer that the table or
// field is missing: the driver's reason follows the refusal, and an optional
// one is logged as a warning instead of a debug line.
TEST_P(CatalogueProbeOnPlan, AProbeThatCouldNotAskSaysWhy)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    EXPECT_TRUE(db.DoTableExists("VALUE_SAMPLES"));
    EXPECT_EQ("", ToStd(db.ProbeFailure()));
    auto* table = static_cast<ODBCTable*>(db.AddTable("", "VALUE_SAMPLES", "v", true));
    ASSERT_NE(nullptr, table);
    connected->database->RunScript("DROP VIEW all_tab_columns");
    db.Reconnect();
    JobLog log(db);

    EXPECT_EQ(nullptr, db.AddTable("", "VALUE_SAMPLES", "w", false));
    const std::string reason = ToStd(db.ProbeFailure());
    EXPECT_NE(std::string::npos, reason.find("all_tab_columns")) << reason;
    EXPECT_TRUE(log.Has(4, ("Table does not exist : VALUE_SAMPLES (or the database user may not read it) " + reason)
                               .c_str()));
    EXPECT_EQ(nullptr, db.AddQueryField(table, "LABEL", false));
    EXPECT_TRUE(log.Has(4, ("Field does not exist : LABEL in table VALUE_SAMPLES " + reason).c_str()));

    // An answer clears the reason: a count needs no catalogue.
    db.databaseType = 21;
    EXPECT_TRUE(db.DoTableExists("VALUE_SAMPLES"));
    EXPECT_EQ("", ToStd(db.ProbeFailure()));
}

TEST_P(CatalogueProbeOnPlan, MissingFieldListsTheTablesColumns)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    auto* table = static_cast<ODBCTable*>(db.AddTable("", "VALUE_SAMPLES", "v", true));
    ASSERT_NE(nullptr, table);
    JobLog log(db);
    EXPECT_EQ(nullptr, db.AddQueryField(table, "LABELX", false));
    EXPECT_TRUE(log.Has(8, "Field does not exist : LABELX in table VALUE_SAMPLES"));
    EXPECT_TRUE(log.Has(8, "VALUE_SAMPLES contents:"));
    EXPECT_TRUE(log.Has(8, "LABEL") || log.Has(8, "label"));
    EXPECT_TRUE(log.Has(8, "SEEN_AT") || log.Has(8, "seen_at"));

    // A refused field uses up no index.
    ODBCField* label = db.AddQueryField(table, "LABEL", false);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(0, label->fieldIndex);

    try {
        db.AddQueryField(table, "NOTEX", true);
        FAIL() << "no exception";
    } catch (const XSourceRefused& e) {
        EXPECT_STREQ("Required Field does not exist : NOTEX in table VALUE_SAMPLES", e.what());
    }
    EXPECT_TRUE(log.Has(2, "Field does not exist : NOTEX in table VALUE_SAMPLES"));
    EXPECT_TRUE(log.Has(2, "Required Field does not exist : NOTEX in table VALUE_SAMPLES"));
    EXPECT_EQ(1, db.fields.Count());
    EXPECT_EQ(1, db.fieldCounter);
}

TEST_P(CatalogueProbeOnPlan, ProbeWithoutConnectionAnswersFalse)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    db.Disconnect();
    JobLog log(db);
    EXPECT_FALSE(db.DoTableExists("VALUE_SAMPLES"));
    EXPECT_FALSE(db.DoFieldExists("VALUE_SAMPLES", "LABEL"));
    EXPECT_TRUE(log.Mentions("COM Error Code = "));
}

// The column lists the object read from the catalogue: statements sent.
int ColumnListsRead(const JobLog& log)
{
    int reads = 0;
    for (const JobLog::Line& line : log.lines) {
        reads += line.level == 9 && line.message.rfind("Table Columns query:", 0) == 0 ? 1 : 0;
    }
    return reads;
}

TEST_P(CatalogueProbeOnPlan, EachTableIsReadOnceAndItsAnswersLastUntilANewConnection)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    JobLog log(db);
    EXPECT_TRUE(db.DoTableExists("VALUE_SAMPLES"));
    EXPECT_TRUE(db.DoFieldExists("VALUE_SAMPLES", "LABEL"));
    EXPECT_TRUE(db.DoFieldExists("VALUE_SAMPLES", "seen_at"));
    EXPECT_FALSE(db.DoFieldExists("VALUE_SAMPLES", "LABELX"));
    EXPECT_FALSE(db.DoTableExists("LATE_TABLE"));
    EXPECT_FALSE(db.DoFieldExists("LATE_TABLE", "ID"));
    EXPECT_EQ(2, ColumnListsRead(log));

    // The table appears behind the connection's back: the answers read stand
    // for the connection, and a new connection reads the catalogue again.
    connected->database->RunScript("CREATE TABLE LATE_TABLE (ID INTEGER)");
    EXPECT_FALSE(db.DoTableExists("LATE_TABLE"));
    EXPECT_EQ(2, ColumnListsRead(log));
    db.Reconnect();
    EXPECT_TRUE(db.DoTableExists("LATE_TABLE"));
    EXPECT_TRUE(db.DoFieldExists("LATE_TABLE", "ID"));
    EXPECT_EQ(3, ColumnListsRead(log));
}

TEST_P(CatalogueProbeOnPlan, AColumnListThatCouldNotBeReadIsReadAgain)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    JobLog log(db);
    connected->database->RunScript("DROP VIEW all_tab_columns");
    if (GetParam() == TestDriver::kSqlite) {
        // SQLite finds the view gone only while it steps the statement it
        // prepared against the schema it knew: a failed read of the
        // catalogue, which says nothing of the table.
        EXPECT_THROW(db.DoFieldExists("VALUE_SAMPLES", "LABEL"), XReadError);
    } else {
        EXPECT_FALSE(db.DoFieldExists("VALUE_SAMPLES", "LABEL"));
    }
    EXPECT_TRUE(log.Mentions("COM Error Code = "));

    connected->database->RunScript(
        "CREATE VIEW all_tab_columns AS SELECT CAST('VALUE_SAMPLES' AS VARCHAR(128)) AS table_name, "
        "CAST('LABEL' AS VARCHAR(128)) AS column_name");
    EXPECT_TRUE(db.DoFieldExists("VALUE_SAMPLES", "LABEL"));
    EXPECT_TRUE(db.DoTableExists("VALUE_SAMPLES"));
    EXPECT_EQ(2, ColumnListsRead(log));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CatalogueProbeOnPlan, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
