// What a failed statement means for the run, on both drivers: refused for
// its text (XSourceRefused "While executing query: ...", which a guard may
// skip), or a failed read (XReadError with the driver's reason, which fails
// the run). SQLite says HY000 both for a name it does not know and for a page
// it could not read, which its result code tells apart; and result code 1
// both for a name it does not know and for a statement that failed while
// it ran, which only the catalogue tells apart.
#include "dataaccess/ODBCDataAccess.h"

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "OdbcTestDatabase.h"
#include "utility/XException.h"

namespace {

enum class Meaning { kRefused, kReadFailed };

struct FailureCase {
    const char* name;
    // Runs the statement that fails, on a fresh database holding the
    // fixtures' schema; the plan's tables and fields are not probed.
    std::function<void(ODBCDataAccess& db, const TestDatabase& database)> run;
    Meaning onSqlite;
    Meaning onPostgres;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

ODBCField* SampleId(ODBCDataAccess& db)
{
    return db.AddQueryField(static_cast<ODBCTable*>(db.AddTable("VALUE_SAMPLES", "VALUE_SAMPLES", "v", true)), "ID",
                            true);
}

const FailureCase kFailureCases[] = {
    // The catalogue lacks the field: the layout has no such column.
    {"FieldTheCatalogueLacks",
     [](ODBCDataAccess& db, const TestDatabase&) {
         SampleId(db);
         db.AddQueryField(db.tables.Get<ODBCTable>(0), "NO_SUCH_FIELD", true);
         db.RunBuiltQuery();
     },
     Meaning::kRefused, Meaning::kRefused},
    // PostgreSQL names a syntax error (42601). SQLite's result code 1 says
    // no more than a statement that failed while it ran, and the catalogue
    // knows every name of the plan.
    {"SyntaxErrorOfKnownNames",
     [](ODBCDataAccess& db, const TestDatabase&) {
         db.AddCondition(SampleId(db), ODBCConjunction("AND"), ODBCOperator("="), ODBCValue("("), 0);
         db.RunBuiltQuery();
     },
     Meaning::kReadFailed, Meaning::kRefused},
    // Without a plan there is no catalogue to ask: the statement's own
    // answer stands.
    {"UnknownTableOutsideAPlan",
     [](ODBCDataAccess& db, const TestDatabase&) { db.RunQuery("SELECT ID FROM NO_SUCH_TABLE"); },
     Meaning::kRefused, Meaning::kRefused},
    // The driver fails the first row: an error of the data, not of the text.
    {"ValueErrorInTheFirstRow",
     [](ODBCDataAccess& db, const TestDatabase& database) {
         database.CreateNumberedRows(3);
         db.RunQuery(NumberedRowsFailingAt(database.Driver(), 1).c_str());
     },
     Meaning::kReadFailed, Meaning::kReadFailed},
};

class StatementFailure : public ::testing::TestWithParam<std::tuple<TestDriver, FailureCase>> {
protected:
    void SetUp() override { connected = Connected(std::get<0>(GetParam())); }

    std::unique_ptr<ConnectedDataAccess> connected;
};

TEST_P(StatementFailure, IsRefusedTextOrAFailedRead)
{
    if (!connected) {
        return;
    }
    const auto& [driver, c] = GetParam();
    const Meaning expected = driver == TestDriver::kSqlite ? c.onSqlite : c.onPostgres;
    try {
        c.run(*connected->db, *connected->database);
        ADD_FAILURE() << "no exception";
    } catch (const XReadError& e) {
        const std::string message = e.what();
        EXPECT_EQ(Meaning::kReadFailed, expected) << message;
        EXPECT_EQ(0u, message.rfind("The data source failed: [", 0)) << message;
    } catch (const XSourceRefused& e) {
        const std::string message = e.what();
        EXPECT_EQ(Meaning::kRefused, expected) << message;
        EXPECT_EQ(0u, message.rfind("While executing query: ", 0)) << message;
    } catch (const XException& e) {
        ADD_FAILURE() << "another failure: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementFailure,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kFailureCases)),
                         CaseOnDriver<FailureCase>);

}  // namespace
