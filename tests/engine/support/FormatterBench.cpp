/*
 * Builds a one-table SQLite database beside the sample catalogue, fills it row by row and exports
 * it through an engine that has one formatter bound to an output column. The constructor creates
 * the table and connects the engine, AddRow inserts, and Run writes a plan into a temporary folder
 * and returns the lines of the written file. Rows have to be added before the Run that should show
 * them. When Ready() is false, parts_ and engine_ are null and neither method may be called.
 */
#include "engine/support/FormatterBench.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// Makes an SQL literal by doubling each quote: O'Neil becomes 'O''Neil'. A null pointer gives the
// bare word NULL, while an empty string gives ''.
std::string Quoted(const char* value)
{
    if (value == nullptr) {
        return "NULL";
    }
    std::string quoted = "'";
    for (const char* p = value; *p != '\0'; ++p) {
        quoted += *p;
        if (*p == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

}  // namespace

// Members are destroyed in reverse order, so the engine goes before the database it is connected
// to and the folder goes last.
struct FormatterBench::Parts {
    ScopedTempDir dir;
    TestDatabase database{TestDriver::kSqlite, false};
    ExpEngine engine;
};

FormatterBench::FormatterBench(std::vector<std::string> columns) : columns_(std::move(columns))
{
    SkipOrFailWithoutDatabase(TestDriver::kSqlite);
    // A skip or failure raised in the helper only marks the test, so the constructor has to return
    // by itself, leaving engine_ null.
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
        return;
    }
    parts_ = std::make_unique<Parts>();
    std::string create = "CREATE TABLE FORMAT_CASES (ID INTEGER";
    for (const std::string& column : columns_) {
        create += ", " + column + " VARCHAR(200)";
    }
    parts_->database.RunScript(create + ");\n" + ReadFileBytes(std::string(KORVADEL_SAMPLE_DIR) +
                                                              "/catalogue-sqlite.sql"));
    engine_ = &parts_->engine;
    engine_->dsn = parts_->database.Dsn().c_str();
    engine_->Connect(engine_->BuildConnectionString(engine_->dsn, "", ""));
    engine_->schemaVersion = "new_1";
}

FormatterBench::~FormatterBench() = default;

void FormatterBench::AddRow(const std::vector<const char*>& values)
{
    // The IDs count up from 1 in the order of the calls, and Run sorts by them, so text n belongs
    // to the nth row added.
    std::string insert = "INSERT INTO FORMAT_CASES VALUES (" + std::to_string(++rows_);
    for (const char* value : values) {
        insert += ", " + Quoted(value);
    }
    parts_->database.RunScript(insert + ")");
}

std::vector<std::string> FormatterBench::Run(const char* column, ValueFormatter formatter,
                                             const std::function<void(ExpEngine&, ExportPlan&)>& setup)
{
    // The writer's data files go to a folder of the bench.
    struct Folder : ExpEngine {
        static void Set(ExpEngine& engine, const std::string& path)
        {
            static_cast<Folder&>(engine).SetTDEFolder(QString::fromStdString(path));
        }
    };
    Folder::Set(*engine_, parts_->dir.Path());
    {
        ExportPlan plan(*engine_, "Formatter Cases", "FormatCases.tef");
        plan.AddTable("FORMAT_CASES", "", DataAccessBase::Required::Yes);
        ODBCField* id = plan.AddQueryColumns("FORMAT_CASES", {{"ID", DataAccessBase::Required::Yes}})[0];
        for (const std::string& name : columns_) {
            // The formatted column is left out here because AddColumn declares it below, together
            // with its formatter.
            if (name != column) {
                plan.AddQueryColumns("FORMAT_CASES", {{name.c_str(), DataAccessBase::Required::Yes}});
            }
        }
        plan.AddColumn({"FORMAT_CASES", column, formatter, "Value", DataAccessBase::Required::Yes, {}});
        // Runs after all columns are declared, so that setup can look up their fields, and before
        // Write, which uses what it sets.
        if (setup) {
            setup(*engine_, plan);
        }
        plan.OrderBy(id);
        plan.Write(nullptr);
    }
    std::vector<std::string> texts;
    const std::string written = ReadFileBytes(parts_->dir / "FormatCases.tef");
    std::string::size_type start = 0;
    while (start < written.size()) {
        const auto end = written.find("\r\n", start);
        texts.push_back(written.substr(start, end - start));
        start = end + 2;
    }
    return texts;
}
