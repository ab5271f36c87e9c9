/*
 * Checks a connection against real databases through both test drivers: how opening fails, what
 * Execute counts, how long error records are kept and how the state changes. The failure cases
 * open a connection of their own beside the one the fixture already holds open, and compare the
 * exception with the records left on that connection. The other tests work on the fixture's
 * connection, whose database is fresh for each test, so they may change rows or close it freely.
 */
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

#include <tuple>

#include "AdoTestSupport.h"
#include "platform/ado/ComError.h"

namespace {

// The ways an opening can go wrong; AdoConnect::ConnectionString turns each into a connection
// string for the driver under test.
enum class Target { kWrongDsn, kWrongPassword, kServerDown, kPasswordHoldingAKey };

// How opening a connection fails through each driver. A null state means the
// driver connects: SQLite has no passwords.
struct ConnectCase {
    const char* name;
    Target target;
    // The state and a part of the message expected from the SQLite driver; both are null when it
    // connects.
    const char* sqliteState;
    const char* sqliteText;
    const char* postgresState;
    const char* postgresText;
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

const ConnectCase kConnectCases[] = {
    {"WrongDsn", Target::kWrongDsn, "IM002", "Data source name not found", "IM002",
     "Data source name not found"},
    {"WrongPassword", Target::kWrongPassword, nullptr, nullptr, "08001", "password authentication failed"},
    {"ServerDown", Target::kServerDown, "HY000", "[SQLite]connect failed", "08001", "Connection refused"},
    // The quoted password holds ";Port=1": were it a key, the server would be
    // unreachable instead of refusing the password.
    {"PasswordCannotAddKey", Target::kPasswordHoldingAKey, nullptr, nullptr, "08001",
     "password authentication failed"},
};

class AdoConnect : public DriverFixture<std::tuple<TestDriver, ConnectCase>> {
protected:
    // Builds the string from the fixture's own database, so each case differs from a working
    // string in just the part it is about.
    std::string ConnectionString(Target target) const
    {
        const TestDatabase& database = *db_->database;
        switch (target) {
        case Target::kWrongDsn: return "Data Source=korvadel_no_such_dsn;User ID=u;Password=p;";
        case Target::kWrongPassword: return database.AdoConnectionString("wrong-password");
        case Target::kServerDown:
            return "Data Source=" + UnreachableDsn(Driver()) + ";User ID=" + database.User() +
                   ";Password=" + database.Password() + ";";
        case Target::kPasswordHoldingAKey: return database.AdoConnectionString("\"x;Port=1\"");
        }
        // Each Target returns above; this keeps the function from ending without a value.
        return "";
    }
};

TEST_P(AdoConnect, FailsWithTheDriversDiagnostics)
{
    const ConnectCase& c = std::get<1>(GetParam());
    const bool sqlite = Driver() == TestDriver::kSqlite;
    const char* state = sqlite ? c.sqliteState : c.postgresState;
    const char* text = sqlite ? c.sqliteText : c.postgresText;
    // The fixture's connection is already open, and opening it again would fail with kHrObjectOpen
    // instead of the driver's error.
    ado::Connection connection;
    // Set before Open, so that a server which does not answer cannot hold up the test for long.
    connection.SetConnectionTimeout(5);
    // With no failure expected, Open must simply succeed; an exception here fails the test.
    if (state == nullptr) {
        connection.Open(ConnectionString(c.target));
        EXPECT_EQ(ado::adStateOpen, connection.State());
        return;
    }
    try {
        connection.Open(ConnectionString(c.target));
        FAIL() << "connected";
    } catch (const ado::ComError& error) {
        EXPECT_EQ(ado::kHrConnectFailed, error.Error());
        ASSERT_GE(error.Errors().Count(), 1);
        EXPECT_EQ(state, error.Errors().Item(0).SqlState);
        // ErrorMessage is the general text for the SQLSTATE of the first record, while Description
        // carries the driver's own words, of which a part is enough.
        EXPECT_EQ(ado::SqlStateText(state), error.ErrorMessage());
        EXPECT_NE(std::string::npos, error.Description().find(text)) << error.Description();
        // The exception and the connection must report the same number of records.
        EXPECT_EQ(error.Errors().Count(), connection.Errors().Count());
    }
    EXPECT_EQ(ado::adStateClosed, connection.State());
}

// Two drivers by four cases give eight tests. Driver and case name are joined because GoogleTest
// needs a distinct name for each.
INSTANTIATE_TEST_SUITE_P(Cases, AdoConnect,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kConnectCases)),
                         [](const auto& info) {
                             return std::string(TestDriverName(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

class AdoConnection : public DriverFixture<TestDriver> {
protected:
    ado::Connection& Connection() { return *db_->connection; }
};

TEST_P(AdoConnection, ExecuteCountsChangedRowsAndNoRowIsZero)
{
    // ODBC lets a driver answer SQL_NO_DATA when an UPDATE or DELETE matches no row; that has to
    // come back as a count of 0, not as an exception.
    EXPECT_EQ(0, Connection().Execute("UPDATE VALUE_SAMPLES SET LABEL = 'x' WHERE ID = 99"));
    EXPECT_EQ(0, Connection().Execute("DELETE FROM VALUE_SAMPLES WHERE ID = 99"));
    EXPECT_EQ(2, Connection().Execute("UPDATE VALUE_SAMPLES SET LABEL = 'x' WHERE ID IN (1, 2)"));
    EXPECT_EQ(0, Connection().Errors().Count());
}

TEST_P(AdoConnection, FailedStatementKeepsItsRecordsUntilTheNextOperation)
{
    EXPECT_THROW(Connection().Execute("UPDATE NO_SUCH_TABLE SET X = 1"), ado::ComError);
    // How many records a failure leaves is up to the driver, so one or more will do.
    EXPECT_GE(Connection().Errors().Count(), 1);
    Connection().Execute("UPDATE VALUE_SAMPLES SET LABEL = 'y' WHERE ID = 1");
    // The successful UPDATE has cleared the records of the failure before it.
    EXPECT_EQ(0, Connection().Errors().Count());
}

TEST_P(AdoConnection, OpenAndCloseFollowTheState)
{
    EXPECT_EQ(ado::adStateOpen, Connection().State());
    try {
        Connection().Open(db_->database->AdoConnectionString());
        FAIL() << "opened twice";
    } catch (const ado::ComError& error) {
        EXPECT_EQ(ado::kHrObjectOpen, error.Error());
    }
    // The refused second Open must not have harmed the connection: it still closes normally.
    Connection().Close();
    EXPECT_EQ(ado::adStateClosed, Connection().State());
    try {
        Connection().Execute("UPDATE VALUE_SAMPLES SET LABEL = 'x' WHERE ID = 1");
        FAIL() << "ran on a closed connection";
    } catch (const ado::ComError& error) {
        EXPECT_EQ(ado::kHrConnectionClosed, error.Error());
    }
    // A closed connection opens again, read-only mode and time-outs set.
    Connection().SetMode(ado::adModeRead);
    Connection().SetCommandTimeout(10);
    // The same object is used again with the same string, which shows that Close leaves it fit for
    // another Open.
    Connection().Open(db_->database->AdoConnectionString());
    EXPECT_EQ(ado::adStateOpen, Connection().State());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AdoConnection, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(TestDriverName(info.param)); });

}  // namespace
