#pragma once
// A data-access object connected to a fresh test database of one driver, as
// the engine connects (Oracle (ODBC), the string BuildConnectionString
// makes). The database is declared first, so it outlives the connection.

#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "dataaccess/ODBCDataAccess.h"
#include "support/TestDatabases.h"

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

struct ConnectedDataAccess {
    ConnectedDataAccess(TestDriver driver, int flags)
        : database(std::make_unique<TestDatabase>(driver)), db(std::make_unique<ODBCDataAccess>(flags))
    {
        db->databaseType = 11;
        db->Connect(ConnectionString(database->Password()));
    }
    ~ConnectedDataAccess() { db->CloseQuery(); }

    XString ConnectionString(const std::string& password) const
    {
        return db->BuildConnectionString(database->Dsn().c_str(), database->User().c_str(), password.c_str());
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ODBCDataAccess> db;
};

// For a fixture's SetUp: null when the test was skipped or failed for want
// of the driver's database.
inline std::unique_ptr<ConnectedDataAccess> Connected(TestDriver driver, int flags = 0)
{
    SkipOrFailWithoutDatabase(driver);
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
        return nullptr;
    }
    return std::make_unique<ConnectedDataAccess>(driver, flags);
}

// For a suite whose tests only read: one connected database per driver,
// made by the first test that needs it, with the script run on it (null
// when skipped or failed, as Connected), and kept until Release, which the
// suite's TearDownTestSuite calls.
class SharedConnections {
public:
    explicit SharedConnections(const char* script = nullptr) : script_(script) {}

    ConnectedDataAccess* Get(TestDriver driver)
    {
        std::unique_ptr<ConnectedDataAccess>& shared = byDriver_[driver == TestDriver::kSqlite ? 0 : 1];
        if (!shared) {
            shared = Connected(driver);
            if (shared && script_ != nullptr) {
                shared->database->RunScript(script_);
            }
        }
        return shared.get();
    }
    void Release()
    {
        for (auto& shared : byDriver_) {
            shared.reset();
        }
    }

private:
    const char* script_;
    std::unique_ptr<ConnectedDataAccess> byDriver_[2];
};

// "<row name>On<driver>" for a table of cases run on both drivers.
template <class Case>
std::string CaseOnDriver(const ::testing::TestParamInfo<std::tuple<TestDriver, Case>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

inline std::string DriverName(const ::testing::TestParamInfo<TestDriver>& info)
{
    return TestDriverName(info.param);
}
