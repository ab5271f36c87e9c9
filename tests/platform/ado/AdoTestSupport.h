#pragma once
// Shared by the ADO layer's database tests: a fresh test database with an
// open connection, and readable descriptions of values.

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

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

std::string Describe(const ado::Value& value);

namespace ado {
inline void PrintTo(const Value& value, std::ostream* os) { *os << Describe(value); }
}  // namespace ado
