/*
 * A test fills in the values, the query attempts and the failure switches, then runs code of the
 * base class, which calls back into the overrides here. RunBuiltQuery uses up one attempt per
 * call, in order, and the field readers look their answers up by field pointer. Many overrides add
 * a line to calls, and log signals are collected in logs, so the test can afterwards compare both
 * the sequence of steps and the messages.
 */
#pragma once
// A DataAccessBase whose record-set operations and field readers are
// scripted: each field reads the value the test gave it, and each query
// attempt returns a code or throws what the test asks for. It forces the
// failures a real database cannot give on demand (a connection lost on a
// chosen attempt, a reconnect that fails) and records the calls in order.

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QString>

#include "dataaccess/DataAccessBase.h"
#include "support/TestSupport.h"
#include "utility/XException.h"
#include "writer/DataAccessField.h"

struct ScriptedLogLine {
    int level;
    std::string message;
    std::string method;
};

// GetName returns a reference to the member, so the name is valid only as long as the field.
class ScriptedField : public DataAccessField {
public:
    explicit ScriptedField(const char* fieldName) : name(fieldName) {}
    const XString& GetName() const override { return name; }

    XString name;
};

class ScriptedTable : public DataAccessTable {
public:
    explicit ScriptedTable(const char* tableName) : name(tableName) {}
    const XString& GetName() const override { return name; }

    XString name;
};

// What the readers give for one field; the defaults are the null results.
struct ScriptedValue {
    // Held as a bare pointer and not copied, so it must outlive the reads; a string literal does.
    const char* text = "";
    int number = 0;
    float single = 0.0f;
    double real = 0.0;
    bool flag = false;
    std::int32_t day = XDate::kNull;
    std::int32_t ms = XTime::kNull;
};

// One query attempt of OpenTable.
struct ScriptedAttempt {
    // The code counts only for kCode; the other kinds throw before it is looked at.
    enum Kind { kCode, kThrowRefusal, kThrowXException, kThrowOther };
    Kind kind;
    int code;
};

class ScriptedDataAccess : public DataAccessBase {
public:
    using DataAccessBase::columns_;
    using DataAccessBase::currentColumn_;
    using DataAccessBase::currentHeader_;
    using DataAccessBase::customFields_;
    using DataAccessBase::dateFormat_;
    using DataAccessBase::relationMap;

    ScriptedDataAccess()
    {
        // Connected without a receiver object, so the lines are stored directly during the log
        // call and are there as soon as it returns.
        collector = connect(this, &TaskBase::writeLog,
                            [this](int level, const QString& message, const QString& method) {
                                logs.push_back({level, message.toStdString(), method.toStdString()});
                            });
    }
    // The members, logs among them, are destroyed before the base destructors run, so a line
    // logged by those would be added to a vector that no longer exists.
    ~ScriptedDataAccess() override
    {
        // The collector goes before the base destructors log.
        disconnect(collector);
    }

    // Makes field the one the binding being written reads.
    void BindCurrent(DataAccessField* field)
    {
        // A null field gives a binding with an empty name, which lets a test write a column that
        // has no field. Binding again frees the previous binding, so the pointer is set anew right
        // after.
        binding = std::make_unique<ExportFieldBinding>(field, field ? field->GetName() : XString(), nullptr, 0);
        currentColumn_ = binding.get();
    }
    void Unbind()
    {
        // Cleared before the binding is freed, so that it does not point at a deleted object.
        currentColumn_ = nullptr;
        binding.reset();
    }

    // The record-set operations.
    bool FilterAttendance(const AttendancePlan&, const Attendance::Read&) override { return false; }
    void ResetAttendanceFilter() override {}
    bool GetFirstRecord() override { return false; }
    bool GetNextRecord() override { return false; }
    void ClearQuery() override
    {
        calls.push_back("ClearQuery");
        // Kept so that a test can tell whether the columns were still there when the query was
        // cleared; -1 means that ClearQuery was never called.
        columnsAtClearQuery = columns_.Count();
    }
    XString BuildQuery() override
    {
        calls.push_back("BuildQuery");
        return "SELECT A FROM T";
    }
    // Goes through the scripted attempts as well, so it uses one up and appears in calls as Run.
    bool OpenQuery() override { return RunBuiltQuery() == 0; }
    int RunBuiltQuery() override
    {
        calls.push_back("Run");
        // Moves on before the outcome is known, so an attempt that throws is used up too and a
        // retry gets the next one. Running more queries than were scripted throws
        // std::out_of_range from at.
        const ScriptedAttempt attempt = attempts.at(nextAttempt++);
        switch (attempt.kind) {
        case ScriptedAttempt::kThrowRefusal:
            throw XSourceRefused("While executing query: no such column");
        case ScriptedAttempt::kThrowXException:
            throw XException("Failed to create query object for: SELECT A FROM T", 0);
        case ScriptedAttempt::kThrowOther:
            // An exception from outside the XException family, for handlers that must also deal
            // with foreign types.
            throw std::bad_alloc();
        case ScriptedAttempt::kCode:
            break;
        }
        // A code other than 0 leaves a reason for the lost connection, as text for the base class
        // to use. Code 0 leaves an earlier reason unchanged.
        if (attempt.code != 0) {
            lostConnectionReason_ = "[08S01] link down";
        }
        return attempt.code;
    }
    void Reconnect() override
    {
        // Recorded before the possible throw, so a failed reconnect still shows in the sequence.
        calls.push_back("Reconnect");
        if (reconnectThrows) {
            throw XException("Failed to connect to data source with connection string: DSN=x;PWD=******", 0);
        }
    }
    void CloseQuery() override { calls.push_back("CloseQuery"); }
    void ClearExportFields() override { calls.push_back("ClearExportFields"); }
    int GetRecordCount() override
    {
        calls.push_back("GetRecordCount");
        return 3;
    }
    void ExportCachedAttendance(bool filterStudents) override
    {
        calls.push_back(filterStudents ? "ExportCachedAttendance(true)" : "ExportCachedAttendance(false)");
    }
    // The table must not be null, as its name goes into the recorded call, for example "AddField
    // T.A required".
    DataAccessField* AddField(DataAccessTable* table, const XString& fieldName, bool required) override
    {
        calls.push_back(std::string("AddField ") + ToStd(table->GetName()) + "." + ToStd(fieldName) +
                        (required ? " required" : " optional"));
        // Answers null even for a required field and does not throw, so the caller's own handling
        // of a missing field is what gets tested.
        if (missingField == ToStd(fieldName)) {
            return nullptr;
        }
        // Owned here for the life of the object. Each field is allocated on its own, so the
        // pointers handed out stay valid when the vector grows.
        planFields.push_back(std::make_unique<ScriptedField>(fieldName.CStr()));
        return planFields.back().get();
    }

    // The readers answer from values; a null field gives the null result.
    XString GetFieldRaw(DataAccessField* field) override { return Value(field).text; }
    XString GetFieldString(DataAccessField* field) override { return Value(field).text; }
    XString GetFieldText(DataAccessField* field) override { return Value(field).text; }
    XByteBuffer GetFieldByteArray(DataAccessField*) override { return XByteBuffer(); }
    XDate GetFieldDate(DataAccessField* field) override { return XDate(Value(field).day); }
    XDateTime GetFieldDateTime(DataAccessField* field) override
    {
        const ScriptedValue v = Value(field);
        return XDateTime(XDate(v.day), XTime(v.ms));
    }
    XTime GetFieldTime(DataAccessField* field) override { return XTime(Value(field).ms); }
    int GetFieldInt(DataAccessField* field) override { return Value(field).number; }
    std::int32_t GetFieldLong(DataAccessField* field) override { return Value(field).number; }
    float GetFieldFloat(DataAccessField* field) override { return Value(field).single; }
    double GetFieldDouble(DataAccessField* field) override { return Value(field).real; }
    bool GetFieldBool(DataAccessField* field) override { return Value(field).flag; }
    XString GetFieldBoolText(DataAccessField* field) override { return Value(field).flag ? "1" : "0"; }
    // Looks only at the pointer: a field without a scripted value is not null here, although its
    // date and time readers give the null results.
    bool IsFieldNull(DataAccessField* field) override { return field == nullptr; }

    // The level and the whole message must match; the method is not compared.
    bool HasLog(int level, const std::string& message) const
    {
        for (const ScriptedLogLine& line : logs) {
            if (line.level == level && line.message == message) {
                return true;
            }
        }
        return false;
    }

    // Keyed by the field's address, so two fields with the same name can have different values.
    std::map<const DataAccessField*, ScriptedValue> values;
    std::vector<ScriptedAttempt> attempts;
    size_t nextAttempt = 0;
    bool reconnectThrows = false;
    std::string missingField;
    int columnsAtClearQuery = -1;
    std::vector<std::string> calls;
    std::vector<ScriptedLogLine> logs;
    std::vector<std::unique_ptr<ScriptedField>> planFields;

private:
    ScriptedValue Value(DataAccessField* field) const
    {
        if (field == nullptr) {
            return ScriptedValue();
        }
        // Uses find, because a lookup by index would insert an entry and is not possible in a
        // const method.
        const auto found = values.find(field);
        return found != values.end() ? found->second : ScriptedValue();
    }

    std::unique_ptr<ExportFieldBinding> binding;
    QMetaObject::Connection collector;
};
