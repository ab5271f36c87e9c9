#pragma once
// The sample Korvadel database of sample/, in a fresh test database of
// either driver: the layout's scripts in name order, the driver's script for
// values Windows-1252 cannot carry, and the catalogue view; a variant script
// of sample/variants/ can follow, then the variant's script for the driver
// (<variant>-sqlite.sql or <variant>-postgres.sql) when it has one. The
// scripts are loaded once per process into a template, and every
// SampleDatabase is a copy of it, so each test may change its own copy. The
// tables can be moved under a prefix, as a database that uses one holds them.

#include <string>
#include <vector>

#include "support/TestDatabases.h"

enum class SampleLayout { kNew, kOld };

const char* SampleLayoutName(SampleLayout layout);

class SampleDatabase : public TestDatabase {
public:
    // Throws std::runtime_error when a script fails.
    SampleDatabase(TestDriver driver, SampleLayout layout, const char* variant = nullptr);

    // PostgreSQL: moves every sample table into the schema (the prefix
    // "KV." then reaches them). SQLite: renames every table to prefix +
    // name (the prefix "KV_").
    void MoveTablesUnderPrefix(const std::string& prefix);

    // Runs further SQL, in the manner of the scripts.
    void Run(const std::string& sql) const { RunScript(sql); }

    // PostgreSQL: the database's name on the server, and SQL run on the
    // server's maintenance database, for what a session of the sample's
    // own database cannot do (such as letting sessions in again).
    std::string DatabaseName() const;
    void RunOnServer(const std::string& sql) const;
    // PostgreSQL: ends every session of the database (as an administrator
    // would, from another connection) and returns how many it ended.
    int EndSessions(const std::string& databaseName) const;

private:
    std::vector<std::string> tables_;
};

// PostgreSQL: a login role that may read every table of the sample and
// nothing else (its owner sees every column in the catalogue, whatever it
// may read), made for a test and dropped with this object, its grants
// first. The test's statements can then take a column from it.
class SampleReader {
public:
    // Throws std::runtime_error when the role cannot be made.
    explicit SampleReader(const SampleDatabase& db);
    // Never throws.
    ~SampleReader();
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Password() const { return password_; }

private:
    const SampleDatabase& db_;
    std::string name_;
    std::string password_;
};

// The sample scripts of a layout, in load order.
std::vector<std::string> SampleScripts(SampleLayout layout, TestDriver driver);
