#pragma once
// DataAccessBase is the database-neutral layer of the job object, between the
// writer and ODBCDataAccess: the connection settings, the table cycle with its
// attempts and reconnects, the export-field declarations, the column value
// formatters and the contact-relation map (owned here). The record-set
// operations and the field readers are pure here; ODBCDataAccess fills them.
// The formatters throw nothing of their own; OpenTable turns every exception
// of a run into one logged exception naming the query, of the same kind for
// a query the source refused (XSourceRefused, which a guard may skip) and a
// plain XException for anything else, and passes on what fails the run
// (XConnectionLost for a connection that stays lost, XReadError for a read
// that failed) naming the table.

#include <cstdint>
#include <functional>
#include <memory>

#include "utility/XDateTime.h"
#include "utility/XString.h"
#include "utility/XVector.h"
#include "writer/DataAccessField.h"
#include "writer/TDEWriter.h"

class SISExpCustomFieldList;

class DataAccessBase : public TDEWriter {
public:
    // Whether a missing field fails its declaration. A type of its own, so
    // that a declaration with the flag, the formatter and the command word
    // out of order does not compile.
    enum class Required : bool { No = false, Yes = true };

    DataAccessBase();
    ~DataAccessBase() override;

    // The parts of the writer's data-access contract filled here.
    // Exports the cached attendance of every student (no per-student filter).
    void ExportAllCachedAttendance() override;
    // Runs the declared plan up to RetryCount times, reconnecting before each
    // attempt after the first. False only when run is false. When every
    // attempt lost the connection (or timed out) it throws XConnectionLost
    // naming the table and the driver's reason: a table that was not read
    // is never written or read as empty; an XRunFault of the query (a read
    // that failed) passes as it is. Any other exception becomes one,
    // logged at level 2, whose message names the query: an XSourceRefused
    // for a query the source refused, else a plain XException.
    bool OpenTable(bool run) override;
    XString& GetDSN() override;

    // Per-student hook of the cached-attendance export: true for everyone.
    virtual bool IsStudentIncluded(const XString& studentKey);

    // Column value formatters: each reads the field of the binding being
    // written (none outside WriteTable) and returns the column's text. Those
    // named ...Of take a field; a null one means the current field unless
    // said otherwise.
    virtual XString FormatText();
    virtual XString FormatTrimmed();
    virtual XString FormatUpper();
    virtual XString FormatQuoted();
    virtual XString FormatNoZero();
    virtual XString NoZero(const XString& text);
    virtual XString FormatZeroAsBlank();
    virtual XString FormatNoNA();
    virtual XString FormatPhone();
    virtual XString FormatNoLineBreaks();
    virtual XString FormatSingleLine();
    virtual XString SingleLine(const XString& text);
    virtual XString FormatTwoDecimals();
    virtual XString FormatDate();
    virtual XString FormatDateOf(DataAccessField* field);
    virtual XString FormatDateOrBlank();
    virtual XString FormatValidDateOf(DataAccessField* field);
    virtual XString FormatValidDate();
    virtual XString FormatDateNoZero();
    virtual XString FormatTime();
    virtual XString FormatDateTime();
    // The field as XDateTime::SortableText gives it.
    XString FormatSortableDateTime();
    virtual XString FormatInt();
    virtual XString FormatIntNoZero();
    virtual bool FieldBool(DataAccessField* field);
    virtual XString YesNo(bool value);
    virtual XString FormatYesNo();
    virtual XString FormatNoYes();
    // A null field gives "Yes"; the current field is not used.
    virtual XString FormatNoYesOf(DataAccessField* field);
    virtual XString YesOrBlank(bool value);
    virtual XString FormatYesOrBlank();
    // The given field only.
    virtual XString FormatYesOrBlankOf(DataAccessField* field);
    virtual XString FormatOneZero();
    virtual XString FormatTextAsOneZero();
    virtual bool TextAsBool();
    // Cuts the fraction; NaN and values beyond int give INT_MIN.
    virtual XString FormatDoubleAsInt();
    virtual XString FormatFloat();
    virtual XString FormatRoundedOf(DataAccessField* field);
    virtual XString FormatRounded(DataAccessField* field);
    virtual XString NormalizeCategory();

    // Writes the changed rows of the attendance cache into the update file,
    // daily then period; with filterStudents, only those IsStudentIncluded
    // accepts. The rows are marked as sent once the file has its name. After
    // a failed fill it exports nothing. Throws when the update file is not
    // open; an exception from the daily export leaves before the period
    // export, the engine's naming the cache.
    virtual void ExportCachedAttendance(bool filterStudents);
    // One cached table each; a missing table is only reported.
    void CreateStudentDailyAttendanceFromDB(bool filterStudents);
    void CreateStudentPeriodAttendanceFromDB(bool filterStudents);

    virtual XString PrefixGs(const XString& text);
    virtual XString FormatGsKey();

    // Record sets, filled by ODBCDataAccess.
    // Runs the plan; true when the query is open.
    virtual bool OpenQuery() = 0;
    // Runs the plan: 0 when open, XConnectionLost::kCode for a lost
    // connection or kQueryTimedOut; every other failure throws.
    virtual int RunBuiltQuery() = 0;
    // Connects again with the last connection string.
    virtual void Reconnect() = 0;
    // Reconnect after a lost connection; a failure throws XConnectionLost
    // with the driver's reason for the loss, when known, and the reconnect's.
    void ReconnectAfterLoss(const XString& reason);
    // Clears the plan, then closes and releases the record set.
    virtual void CloseQuery() = 0;
    // Resets the job's per-export field references; nothing here.
    virtual void ClearExportFields();
    // Counts the rows, walking them when the record set cannot say.
    virtual int GetRecordCount() = 0;
    // The row count when known without reading the rows, else -1 (a table
    // read streams its rows and cannot say).
    virtual int KnownRecordCount() { return -1; }

    virtual void InitRelationMap();
    // "Family", "Health", "Emergency" or "Contact" for a free-text relation.
    virtual XString RelationToContactType(XString relation);

    // Adds a field of the table to the plan; null when it was refused.
    virtual DataAccessField* AddField(DataAccessTable* table, const XString& fieldName, bool required) = 0;

    // Field readers of the current row, filled by ODBCDataAccess. A null
    // field gives the null value: "", -1, the null date-time, 0 or false.
    virtual XString GetFieldRaw(DataAccessField* field) = 0;
    virtual XString GetFieldString(DataAccessField* field) = 0;
    virtual XString GetFieldText(DataAccessField* field) = 0;
    virtual XByteBuffer GetFieldByteArray(DataAccessField* field) = 0;
    virtual XDate GetFieldDate(DataAccessField* field) = 0;
    virtual XDateTime GetFieldDateTime(DataAccessField* field) = 0;
    virtual XTime GetFieldTime(DataAccessField* field) = 0;
    virtual int GetFieldInt(DataAccessField* field) = 0;
    // The given field only; a null one gives "".
    virtual XString FormatIntOrBlank(DataAccessField* field);
    virtual std::int32_t GetFieldLong(DataAccessField* field) = 0;
    virtual float GetFieldFloat(DataAccessField* field) = 0;
    virtual double GetFieldDouble(DataAccessField* field) = 0;
    virtual bool GetFieldBool(DataAccessField* field) = 0;
    virtual XString GetFieldBoolText(DataAccessField* field) = 0;
    virtual bool IsFieldNull(DataAccessField* field) = 0;

    // Formatters outside the virtual table.
    XString FormatYN();
    XString FormatYOrBlank();
    XString FormatFilledYN();
    // Groups the number; a number that cannot be grouped is logged at
    // level 7 and returned as received.
    XString FormatPhoneText(const XString& text);
    XString MakePhoneNumber(const XString& areaCode, const XString& number, const XString& extension);
    static XString ComposePhone(const XString& first, const XString& second, const XString& third,
                                const XString& extension);

    // Declares a plan field and binds it to an output column of the current
    // table (the field name is the binding's text). Without a table only the
    // binding and the header column are added. Null when the table was null
    // or the field was refused; a refused field adds nothing.
    DataAccessField* AddExportField(DataAccessTable* table, const XString& fieldName, Required required,
                                    ValueFormatter formatter, const char* columnName, const char* customName,
                                    const char* customTitle, const char* customKind, const char* customFormat,
                                    int command);
    // As AddExportField with command 0, but the column and the custom field
    // go to the given list's own header and declarations.
    DataAccessField* AddExportFieldToList(SISExpCustomFieldList* list, DataAccessTable* table,
                                          const XString& fieldName, Required required, ValueFormatter formatter,
                                          const char* columnName, const char* customName, const char* customTitle,
                                          const char* customKind, const char* customFormat);

    // The end of a table: record set closed, bindings deleted, plan cleared,
    // the job's per-export references reset, the end logged.
    void EndTable();
    XString CurrentTableTitle();

    // Seconds, read by Connect.
    int ConnectionTimeout = 15;
    int CommandTimeout = 30;
    int runningNumber = 0;
    // Query attempts of OpenTable and OpenQuery: a query cut off by a lost
    // connection runs once more on the new one.
    int RetryCount = 2;
    // Reported by the cached-attendance export; nothing changes them.
    int studentCount = 0;
    int filteredStudentCount = 0;
    // Set by the engine before it builds the connection string.
    XString dsn;
    XString user;
    XString password;

protected:
    // RunBuiltQuery's answer for a data source that did not answer in time
    // (Oracle's ORA-12170).
    static constexpr int kQueryTimedOut = 12170;
    // Calls attempt once, and again up to RetryCount times in all while it
    // answers a lost or timed-out connection (a code other than 0),
    // reconnecting before each further attempt. Returns the last answer: 0
    // when the query is open.
    int RunAttempts(const std::function<int()>& attempt);
    // Logs at level 2 and throws XConnectionLost for a query whose attempts
    // all answered code: "The connection to the data source was lost while
    // reading <current table>", or for a time-out "The data source did not
    // answer in time while reading <current table>", then ": " and the
    // driver's reason.
    [[noreturn]] void ThrowUnread(int code);
    // As ThrowUnread for a lost connection, followed by why.
    [[noreturn]] void ThrowConnectionLost(const XString& why);
    // Logs at level 2 and throws XReadError for a read that failed with the
    // connection up: "The data source failed while reading <current
    // table>", followed by why (": " and the driver's reason).
    [[noreturn]] void ThrowReadError(const XString& why);
    // The driver's reason for the last query that lost the connection, set
    // by the record-set layer.
    XString lostConnectionReason_;

    // The field of the binding being written; null outside a row or for a
    // binding without field.
    DataAccessField* CurrentField() const;
    // True while a binding is being written.
    bool HasCurrentField() const { return currentColumn_ != nullptr; }

    // LUTEntry records (relation word, contact kind) sorted by CompareByText;
    // owned with their entries.
    std::unique_ptr<XVector> relationMap;

private:
    // The one text of a table that was not read: what, the current table,
    // then why; logged at level 2 and thrown as XConnectionLost or, when
    // the connection was up, as XReadError.
    [[noreturn]] void ThrowNotRead(const char* what, const XString& why, bool connectionLost);
};
