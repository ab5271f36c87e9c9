#pragma once
// Runs a column formatter of the engine over the rows of a small real table,
// as an export runs it: the formatter is bound to an output column, the
// table is written and each written line gives one row's text. For tables
// of formatter cases; rows are written in ID order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/EngineOnSample.h"
#include "engine/ExportPlan.h"

class FormatterBench {
public:
    // A table FORMAT_CASES with an ID and one text column per name, in a
    // fresh SQLite database. Skips or fails the test without the driver
    // (Ready() is then false).
    explicit FormatterBench(std::vector<std::string> columns);
    ~FormatterBench();

    bool Ready() const { return engine_ != nullptr; }
    // null leaves a column NULL.
    void AddRow(const std::vector<const char*>& values);

    // Declares every column as a query field, lets setup point the engine's
    // field references at them (plan.Field("FORMAT_CASES", name)), binds
    // the formatter to the named column and writes. One text per row.
    std::vector<std::string> Run(const char* column, ValueFormatter formatter,
                                 const std::function<void(ExpEngine&, ExportPlan&)>& setup = {});

    ExpEngine& Engine() { return *engine_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    ExpEngine* engine_ = nullptr;
    std::vector<std::string> columns_;
    int rows_ = 0;
};
