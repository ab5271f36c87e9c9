// No value given at run time reaches a driver as connection-string syntax: a
// data source name, user or password carrying a LoadExt key never makes a
// driver load a library, whichever database type builds the string. The
// library, built with the tests, leaves a marker file when it is loaded.

#include "dataaccess/ODBCDataAccess.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "OdbcTestDatabase.h"
#include "platform/ado/Connection.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

#ifndef KORVADEL_LOAD_MARKER_LIBRARY
#error "KORVADEL_LOAD_MARKER_LIBRARY must name the marker library"
#endif

namespace {

enum class Hostile { kDsn, kUser, kPassword };

struct InjectionCase {
    const char* name;
    Hostile field;
    const char* value;  // @lib@: the marker library; @dsn@: the database's DSN
};

void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.name; }

const InjectionCase kInjectionCases[] = {
    {"UserEndsItsPair", Hostile::kUser, "u;LoadExt=@lib@;"},
    {"UserInBraces", Hostile::kUser, "{u;LoadExt=@lib@;}"},
    {"PasswordEndsItsPair", Hostile::kPassword, "p;LoadExt=@lib@;"},
    {"PasswordLeavesItsBraces", Hostile::kPassword, "p};LoadExt=@lib@;{"},
    {"DsnEndsItsPair", Hostile::kDsn, "@dsn@;LoadExt=@lib@;"},
    {"DsnLeavesItsBraces", Hostile::kDsn, "@dsn@};LoadExt=@lib@;{"},
};

// The types whose strings name a data source through which the ODBC layer
// connects.
const int kDsnTypes[] = {10, 11, 15, 20};

// A marker file of the test's own; the marker library is told its path.
class LoadMarker {
public:
    LoadMarker() { setenv("KORVADEL_LOAD_MARKER", path_.c_str(), 1); }
    ~LoadMarker() { unsetenv("KORVADEL_LOAD_MARKER"); }
    bool Left() const { return std::filesystem::exists(path_); }

private:
    ScopedTempDir dir_;
    std::string path_ = dir_ / "loaded";
};

class ConnectInjection : public ::testing::TestWithParam<std::tuple<TestDriver, int, InjectionCase>> {
protected:
    static void TearDownTestSuite()
    {
        for (auto& database : databases_) {
            database.reset();
        }
    }

    // One database per driver serves every row.
    static const TestDatabase* Database(TestDriver driver)
    {
        SkipOrFailWithoutDatabase(driver);
        if (IsSkipped() || HasFatalFailure()) {
            return nullptr;
        }
        std::unique_ptr<TestDatabase>& database = databases_[driver == TestDriver::kSqlite ? 0 : 1];
        if (!database) {
            database = std::make_unique<TestDatabase>(driver, false);
        }
        return database.get();
    }

    static std::unique_ptr<TestDatabase> databases_[2];
};

std::unique_ptr<TestDatabase> ConnectInjection::databases_[2];

TEST_P(ConnectInjection, LoadsNoLibrary)
{
    const auto& [driver, type, c] = GetParam();
    const TestDatabase* database = Database(driver);
    if (database == nullptr) {
        return;
    }
    std::string hostile = c.value;
    ReplaceAll(hostile, "@lib@", KORVADEL_LOAD_MARKER_LIBRARY);
    ReplaceAll(hostile, "@dsn@", database->Dsn());
    const std::string dsn = c.field == Hostile::kDsn ? hostile : database->Dsn();
    const std::string user = c.field == Hostile::kUser ? hostile : database->User();
    const std::string password = c.field == Hostile::kPassword ? hostile : database->Password();

    LoadMarker marker;
    ODBCDataAccess db(0);
    db.databaseType = type;
    try {
        db.Connect(db.BuildConnectionString(dsn.c_str(), user.c_str(), password.c_str()));
        db.Disconnect();
    } catch (const XException&) {
        // Refused is as good as connected: only a load counts.
    }
    EXPECT_FALSE(marker.Left());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectInjection,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kDsnTypes),
                                            ::testing::ValuesIn(kInjectionCases)),
                         [](const auto& info) {
                             return std::string(std::get<2>(info.param).name) + "Type" +
                                    std::to_string(std::get<1>(info.param)) + "On" +
                                    TestDriverName(std::get<0>(info.param));
                         });

// The marker works: a LoadExt key that the caller writes itself, in a
// string without a data source name, does load the library.
TEST(ConnectInjectionControl, OwnLoadExtKeyLoadsTheLibrary)
{
    SkipOrFailWithoutDatabase(TestDriver::kSqlite);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ScopedTempDir folder;
    LoadMarker marker;
    ado::Connection connection;
    connection.Open(std::string("Driver=") + SqliteDriverSection() + ";Database=" + (folder / "control.db") +
                    ";LoadExt=" + KORVADEL_LOAD_MARKER_LIBRARY + ";");
    EXPECT_TRUE(marker.Left());
}

}  // namespace
