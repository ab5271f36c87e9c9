#pragma once
// Shared by the ADO layer's database tests: a fresh test database with an
// open connection, and readable descriptions of values.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Value.h"
#include "support/TestDatabases.h"

// A fresh database of one driver and a connection to it. The connection is
// declared after the database, so it closes before the database goes.
class OpenTestDatabase {
public:
    explicit OpenTestDatabase(TestDriver driver)
        : database(std::make_unique<TestDatabase>(driver)), connection(std::make_unique<ado::Connection>())
    {
        connection->Open(database->AdoConnectionString());
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ado::Connection> connection;
};

// The error code a call throws as ado::ComError; 0 when it throws none.
template <typename Call>
std::int32_t HresultOf(Call call)
{
    try {
        call();
    } catch (const ado::ComError& error) {
        return error.Error();
    }
    return 0;
}

const TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

inline TestDriver DriverOf(TestDriver driver) { return driver; }
template <typename Case>
TestDriver DriverOf(const std::tuple<TestDriver, Case>& param)
{
    return std::get<0>(param);
}

// A test parameterised by driver (alone or with a case) that opens a fresh
// database of that driver; skipped (or failed) when it cannot be had.
template <typename Param>
class DriverFixture : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        SkipOrFailWithoutDatabase(Driver());
        if (this->IsSkipped() || this->HasFatalFailure()) {
            return;
        }
        db_ = std::make_unique<OpenTestDatabase>(Driver());
    }
    TestDriver Driver() const { return DriverOf(this->GetParam()); }

    std::unique_ptr<OpenTestDatabase> db_;
};

// As DriverFixture, for a suite whose tests only read: the tests of a driver
// share one database, made by the first of them and kept until the suite
// ends.
template <typename Param>
class SharedDriverFixture : public ::testing::TestWithParam<Param> {
protected:
    static void TearDownTestSuite()
    {
        for (auto& database : shared_) {
            database.reset();
        }
    }
    void SetUp() override
    {
        SkipOrFailWithoutDatabase(Driver());
        if (this->IsSkipped() || this->HasFatalFailure()) {
            return;
        }
        std::unique_ptr<OpenTestDatabase>& shared = shared_[Driver() == TestDriver::kSqlite ? 0 : 1];
        if (!shared) {
            shared = std::make_unique<OpenTestDatabase>(Driver());
        }
        db_ = shared.get();
    }
    TestDriver Driver() const { return DriverOf(this->GetParam()); }

    OpenTestDatabase* db_ = nullptr;

private:
    static std::unique_ptr<OpenTestDatabase> shared_[2];
};

template <typename Param>
std::unique_ptr<OpenTestDatabase> SharedDriverFixture<Param>::shared_[2];

std::string Describe(const ado::Value& value);

namespace ado {
inline void PrintTo(const Value& value, std::ostream* os) { *os << Describe(value); }
}  // namespace ado
