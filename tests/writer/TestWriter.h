#pragma once
// A writer over scripted rows: the data-access contract answered from a
// table of texts, the log and progress lines collected, the protected state
// opened up for the tests. Values are those the engine sets at start-up.

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "support/TestSupport.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "writer/DataAccessField.h"
#include "writer/TDEWriter.h"

struct LogLine {
    int level;
    std::string message;
    std::string method;
};

// A plan field that reads one column of the scripted rows.
class TestField : public DataAccessField {
public:
    TestField(const char* fieldName, int fieldColumn) : name(fieldName), column(fieldColumn) {}
    const XString& GetName() const override { return name; }

    XString name;
    int column;
};

class TestWriter : public TDEWriter {
public:
    using TDEWriter::columns_;
    using TDEWriter::configItems_;
    using TDEWriter::crsKeyInSecKey_;
    using TDEWriter::currentColumn_;
    using TDEWriter::currentHeader_;
    using TDEWriter::customFieldLists_;
    using TDEWriter::customFields_;
    using TDEWriter::dateFormat_;
    using TDEWriter::district_;
    using TDEWriter::exportSource_;
    using TDEWriter::globalCacheDb_;
    using TDEWriter::globalFolder_;
    using TDEWriter::gradesDontCreateSections_;
    using TDEWriter::headers_;
    using TDEWriter::maxExpectedBins_;
    using TDEWriter::maxExpectedDays_;
    using TDEWriter::maxExpectedPeriods_;
    using TDEWriter::maxExpectedTerms_;
    using TDEWriter::maxExpectedTimeSlots_;
    using TDEWriter::minVersion_;
    using TDEWriter::nameFormat_;
    using TDEWriter::overlapInDays_;
    using TDEWriter::publication_;
    using TDEWriter::quotes_;
    using TDEWriter::schoolName_;
    using TDEWriter::schoolNumber_;
    using TDEWriter::schoolYear_;
    using TDEWriter::showInfo_;
    using TDEWriter::sisName_;
    using TDEWriter::stamp_;
    using TDEWriter::startTime_;
    using TDEWriter::tdeFolder_;
    using TDEWriter::termsAreBins_;
    using TDEWriter::updateDate_;
    using TDEWriter::updateDateTime_;
    using TDEWriter::updateStamped_;
    using TDEWriter::updateFile_;
    using TDEWriter::updateMode_;
    using TDEWriter::verify_;

    explicit TestWriter(const std::string& folder)
    {
        collectors_[0] =
            connect(this, &TaskBase::writeLog, [this](int level, const QString& message, const QString& method) {
                logs.push_back({level, message.toStdString(), method.toStdString()});
            });
        collectors_[1] = connect(this, &TaskBase::writeProgressIncrement,
                                 [this](const QString& message) { progress.push_back(message.toStdString()); });
        SetTDEFolder(QString::fromStdString(folder));
        values[QStringLiteral("bridgeTitle_")] = QStringLiteral("Brantwell Data Extractor for Korvadel");
        values[QStringLiteral("bridgeType_")] = QStringLiteral("Data Extractor");
        values[QStringLiteral("bridgeVersion_")] = QStringLiteral("1.1.2.2");
        values[QStringLiteral("bridgeBuildDate_")] = QStringLiteral("Mar 15 2026 10:20:30");
        values[QStringLiteral("bridgeShortName_")] = QStringLiteral("korvadel");
        values[QStringLiteral("bridgeAlias_")] = QStringLiteral("korvadel-de");
        settings_ = &values;
        dateFormat_ = "dd/mm/yyyy";
        minVersion_ = PackVersion("7.5.0.0");
        sisName_ = "korvadel-de";
        schoolNumber_ = "'042'";
        schoolYear_ = "'27'";
    }
    ~TestWriter() override
    {
        // The collectors go before the writer's own destructor logs.
        disconnect(collectors_[0]);
        disconnect(collectors_[1]);
        settings_ = nullptr;
    }

    // The formatter the tests bind: the current column's text of the row.
    XString FormatValue()
    {
        ++formatterCalls;
        if (formatterCalls == throwOnCall) {
            throw XException("Formatter failed", 0);
        }
        const auto* field = static_cast<const TestField*>(currentColumn_->field);
        return XString(rows[static_cast<size_t>(row)][static_cast<size_t>(field->column)].c_str());
    }
    // A row filter that keeps rows whose first column is not "skip".
    bool KeepRow() { return rows[static_cast<size_t>(row)][0] != "skip"; }

    void FieldHook(DataAccessField* field) override { hooked.push_back(field); }

    bool FilterAttendance(const AttendancePlan&, const Attendance::Read&) override { return false; }
    void ResetAttendanceFilter() override {}
    void ExportAllCachedAttendance() override {}
    bool OpenTable(bool run) override
    {
        if (openThrows) {
            throw XException("Open failed", 0);
        }
        opened = run;
        return true;
    }
    bool GetFirstRecord() override
    {
        row = 0;
        return !rows.empty();
    }
    bool GetNextRecord() override { return ++row < static_cast<int>(rows.size()); }
    void ClearQuery() override {}
    XString BuildQuery() override { return "SELECT A, B FROM T"; }
    XString& GetDSN() override { return dsn; }

    // Binds one formatter column per name, reading the row's columns in turn.
    void BindColumns(const std::vector<const char*>& names)
    {
        int column = 0;
        for (const char* name : names) {
            fields.push_back(std::make_unique<TestField>(name, column++));
            AddHeaderField(name, nullptr, nullptr, nullptr, nullptr);
            AddFieldBinding(fields.back().get(), name, static_cast<ValueFormatter>(&TestWriter::FormatValue), 0);
        }
    }
    // What the end of a table does to the writer's column list.
    void EndTable()
    {
        DeleteFieldBindings(&columns_);
        FinishTable();
    }

    bool HasLog(int level, const std::string& message) const
    {
        for (const LogLine& line : logs) {
            if (line.level == level && line.message == message) {
                return true;
            }
        }
        return false;
    }

    ValuesMap values;
    XString dsn = "NorthHighSIS";
    std::vector<std::vector<std::string>> rows;
    int row = -1;
    bool openThrows = false;
    bool opened = false;
    int formatterCalls = 0;
    int throwOnCall = -1;
    std::vector<std::unique_ptr<TestField>> fields;
    std::vector<DataAccessField*> hooked;
    std::vector<LogLine> logs;
    std::vector<std::string> progress;

private:
    QMetaObject::Connection collectors_[2];
};

// A whole file with its varying stamps replaced by placeholders.
std::string MaskStamps(const std::string& text);
// 91 slashes and CR LF.
std::string Banner();
// The comment header block of the test writer's values, stamps masked;
// importHints stands where the lines of further custom-field lists go.
std::string ExpectedHeaderBlock(const std::string& importHints = "");
// The pragma lines with the engine's settings, the export date masked.
std::string ExpectedEnginePragmas();
std::string ExpectedTiming();
