#pragma once
// ODBCDataAccess is the layer of the job object that talks to the source
// database through the ado layer: it holds the query plan (and owns its
// elements), renders it to SQL, owns the one connection and the record set of
// the last query, and reads the current row's values. Database errors are
// XExceptions, except that an Oracle connection loss or time-out is returned
// by RunQuery as XConnectionLost::kCode or kQueryTimedOut; probes and cursor
// moves report by result. A statement the database refused for its text,
// and a plan that needs a table or field the catalogue lacks, throw
// XSourceRefused, which a guard may skip (see JudgeFailure); any other
// failure to read (rows that could not be fetched, a driver error that is
// not about the text) throws XReadError, and a connection that went away
// XConnectionLost, also from a probe or a cursor move.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/DataAccessBase.h"
#include "dataaccess/ODBCQueryModel.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Value.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "utility/XString.h"
#include "utility/XVector.h"

class SISExpCustomFieldList;

class ODBCDataAccess : public DataAccessBase {
public:
    // Bits of the constructor's flags (DataAccessFlags).
    static constexpr int kProbeBeforeAdding = 0x02;
    static constexpr int kFieldsByName = 0x04;
    static constexpr int kForwardOnly = 0x08;
    static constexpr int kPessimisticLocking = 0x10;
    static constexpr int kExclusive = 0x20;
    static constexpr int kLogColumnsOfMissingField = 0x40;
    static constexpr int kProbeByTrialQuery = 0x80;

    // Creates the (closed) connection; throws "Failed to initialize
    // connection." when the ado layer refuses.
    explicit ODBCDataAccess(int dataAccessFlags);
    ~ODBCDataAccess() override;

    // The writer's data-access contract. A window selects by the change
    // date or the attendance date, or by the one of them the plan has; a
    // day that is the key of a calendar day takes no part. A plan with
    // neither fails the window (level 5).
    bool FilterAttendance(const AttendancePlan& plan, const Attendance::Read& read) override;
    void ResetAttendanceFilter() override;
    bool GetFirstRecord() override;
    bool GetNextRecord() override;
    void ClearQuery() override;
    XString BuildQuery() override;
    void FinishExport() override;

    // DataAccessBase's pure operations.
    // Runs the plan into a whole result, once more after a lost connection;
    // throws XConnectionLost when it stays lost.
    bool OpenQuery() override;
    int RunBuiltQuery() override;
    void Reconnect() override;
    // Clears the plan first, always; then closes and releases the record set.
    void CloseQuery() override;
    int GetRecordCount() override;
    DataAccessField* AddField(DataAccessTable* table, const XString& fieldName,
                              bool required) override;

    // Field readers: a null field gives the reader's null result; a failed
    // read throws the field-status XException (the date readers give their
    // null result for a data overflow instead).
    XString GetFieldRaw(DataAccessField* field) override;
    XString GetFieldString(DataAccessField* field) override;
    XString GetFieldText(DataAccessField* field) override;
    XByteBuffer GetFieldByteArray(DataAccessField* field) override;
    XDate GetFieldDate(DataAccessField* field) override;
    XDateTime GetFieldDateTime(DataAccessField* field) override;
    XTime GetFieldTime(DataAccessField* field) override;
    int GetFieldInt(DataAccessField* field) override;
    std::int32_t GetFieldLong(DataAccessField* field) override;
    float GetFieldFloat(DataAccessField* field) override;
    double GetFieldDouble(DataAccessField* field) override;
    bool GetFieldBool(DataAccessField* field) override;
    XString GetFieldBoolText(DataAccessField* field) override;
    bool IsFieldNull(DataAccessField* field) override;

    virtual XString GetFieldStringNoZero(DataAccessField* field);
    virtual XString GetFieldStringNoNA(DataAccessField* field);
    virtual XString GetFieldTextNoZero(DataAccessField* field);
    virtual XDate GetFieldDateOrNone(DataAccessField* field);
    // Emits an "error" line with the key "Error".
    virtual void ReportError(const XString& context, const XString& message);
    // Neither connects nor changes the object. Values given at run time are
    // quoted so that none can add a key. Types 0, 17 and those outside 1 to
    // 21 are logged and thrown.
    virtual XString BuildConnectionString(const XString& dataSource, const char* user,
                                          const char* password);
    // The date literal of a database type (0: databaseType); throws for a
    // type without one.
    virtual XString SQLDate(const XDate& date, int type);

    // Plan declaration. Refusals of required tables and fields and of null
    // condition and order fields (a missing optional field) are logged at
    // level 2 and thrown as XSourceRefused.
    DataAccessTable* AddTable(const XString& name, const XString& plain, const XString& alias,
                              bool required);
    ODBCField* AddQueryField(ODBCTable* table, const XString& fieldName, bool required);
    ODBCField* AddExportColumn(DataAccessTable* table, const XString& fieldName,
                               ValueFormatter formatter, Required required,
                               const char* columnName, int command);
    ODBCField* AddCustomExportField(DataAccessTable* table, const XString& fieldName,
                                    ValueFormatter formatter, const char* columnName,
                                    Required required, const char* customName,
                                    const char* customTitle, const char* customKind,
                                    const char* customFormat);
    ODBCField* AddStdKeyField(SISExpCustomFieldList* list, DataAccessTable* table,
                              const XString& fieldName, ValueFormatter formatter);
    ODBCField* AddCustomSchoolField(SISExpCustomFieldList* list, DataAccessTable* table,
                                    const XString& fieldName, ValueFormatter formatter,
                                    const char* columnName, const char* customName,
                                    const char* customTitle);
    void AddCondition(ODBCField* field, ODBCField* otherField, const ODBCConjunction& conjunction,
                      const ODBCOperator& op, int level);
    void AddCondition(ODBCField* field, const ODBCConjunction& conjunction,
                      const ODBCOperator& op, const ODBCValue& value, int level);
    void RemoveLastCondition();
    void AddOrder(ODBCField* field, bool descending);
    void ClearQueryLists();

    XString BuildAnsiJoinQuery();
    XString TodayAsSQLDate();

    // Connecting. Connect throws "Failed to connect to data source with
    // connection string: ..." (password masked) followed by the driver's
    // reason, which is also the exception's detail, when the driver refuses.
    const char* DatabaseTypeName() const;
    void Connect(const XString& text);
    bool IsConnected();
    void Disconnect();

    // Catalogue probes: a statement the database refused for its text (a
    // catalogue view it lacks) answers false with a log line and keeps its
    // reason. A lost connection asks again on a new one, and an XException
    // says the connection was lost when that fails too; any other failure
    // of the driver is a failed read of the catalogue, which is no answer
    // that a table or field is missing: it throws XReadError (see
    // JudgeFailure). Any other exception (a failed allocation) passes. The
    // Oracle types read a table's column list once per connection and answer
    // every probe of that table from it; a list that could not be read is
    // not kept.
    bool DoTableExists(const XString& tableName);
    bool DoFieldExists(const XString& tableName, const XString& fieldName);
    // The driver's reason (SQLSTATE and text) why the last table or field
    // probe failed instead of answering; empty when it answered.
    const XString& ProbeFailure() const { return probeFailure_; }
    // The message, followed by ProbeFailure() when there is one.
    XString WithProbeFailure(const XString& message) const;
    bool TrialQuery(const XString& sql);
    void LogTableColumns(ODBCTable* table);

    // Record sets. RunQuery returns 0, or XConnectionLost::kCode or
    // kQueryTimedOut for a connection loss or time-out; any other failure is
    // thrown: a statement refused for its text as XSourceRefused "While
    // executing query: ...", every other failure of the driver as XReadError
    // with its reason, also an answer without a result set or, when
    // `columns` names what the query selects, with other columns (see
    // ExpectResultSet). Table reads
    // stream their rows (a server-side forward-only record set holds one
    // block; its RecordCount is -1); `wholeResult` reads every row into a
    // client-side static record set instead, for the lookups that count
    // their rows or move to the last one.
    int RunQuery(const XString& sql, bool wholeResult = false, const std::vector<std::string>& columns = {});
    // The record count when the record set knows it without reading on; -1
    // for a stream or without an open record set.
    int KnownRecordCount() override;
    bool GetLastRecord();
    int GetFieldCount();
    XString GetFieldName(std::int16_t position);
    // The ado field of the current row for a plan field; null for the
    // dBase IV (XBase) type. Throws ado::ComError without a record set or
    // for a field the record set lacks.
    std::optional<ado::Field> GetAdoField(ODBCField* field);

    // COM-style error texts: the driver's records, then the error's own
    // part; the text is logged at level 8.
    XString FormatComError(const ado::Connection* errorConnection, const ado::ComError& error);
    // Why the driver refused, for the user: each diagnostic record's
    // "[SQLSTATE] message" (or, without records, the error's description),
    // passwords masked. Not logged.
    static XString DriverReason(const ado::ComError& error);
    XException MakeComException(const ado::Connection* errorConnection,
                                const ado::ComError& error);
    XException MakeFieldStatusException(const ado::Connection* errorConnection,
                                        const ado::ComError& error, const ado::Field& field);
    std::unique_ptr<ado::Recordset> CreateRecordset();
    // XConnectionLost::kCode for a lost connection, kQueryTimedOut for a
    // data source that did not answer in time, else kConnectionStands.
    static int ClassifyOracleError(const XString& text);
    static constexpr int kConnectionStands = 1;

    // Value conversion of the readers.
    XString TranslateString(const ado::Value& value);
    int TranslateInt(const ado::Value& value);
    std::int32_t TranslateLong(const ado::Value& value);
    float TranslateFloat(const ado::Value& value);
    double TranslateDouble(const ado::Value& value);
    bool TranslateBool(const ado::Value& value);

    // Plan and dialect options (the engine sets databaseType, useDistinct
    // and useAnsiJoins).
    int flags;
    int databaseType = 0;
    int fieldCounter = 0;
    bool useDistinct = false;
    bool quoteFields = false;
    bool quoteTables = false;
    bool useAnsiJoins = false;
    bool qualifyFields = true;
    bool mssqlBareDates = false;
    bool postgresCountProbe = false;

    XString connectionString;
    XString selectAllTemplate;
    XString selectFieldTemplate;
    XString selectPrefix;
    int rowLimit = 0;
    bool keepConnected = false;

    std::unique_ptr<ado::Connection> connection;
    // The record set of the last query, or null.
    std::unique_ptr<ado::Recordset> recordset;

    // The plan lists, in insertion order. They own their elements (ODBCTable,
    // ODBCField, ODBCCondition, XString join texts, ODBCOrder order and group
    // terms), which ClearQueryLists deletes.
    XVector tables;
    XVector fields;
    XVector conditions;
    XVector joins;
    XVector orders;
    XVector groupBy;
    // Borrowed from fields.
    ODBCField* maxField = nullptr;

private:
    void AppendColumnReference(XString& sql, const ODBCField* field) const;
    void AppendListedTable(XString& sql, const ODBCTable* table) const;
    void AppendJoinedTable(XString& sql, const ODBCTable* table) const;
    void AppendHeadAndFields(XString& sql, bool joinStyle) const;
    void AppendConditions(XString& sql, bool valueFormOnly, const char* logName);
    void AppendJoinChain(XString& sql) const;
    void AppendGroupingAndOrder(XString& sql) const;
    void AppendLimit(XString& sql) const;

    // The attendance conditions: removing those of the previous read;
    // field >= from and field < the day after to (a bound that is no date
    // adds nothing), each bound tested on orField too when one is given;
    // the field among the keys, in lists of a thousand joined by OR; the
    // change date present and not after the day given (present alone when
    // none is).
    void RemoveAttendanceConditions();
    void AddAttendanceBounds(ODBCField* field, const XDate& from, const XDate& to, ODBCField* orField = nullptr);
    void AddAttendanceKeyLists(ODBCField* field, const std::vector<XString>& keys);
    void AddAttendanceChangeLimit(ODBCField* change, const XDate& lastChange);
    void FilterAttendanceWindow(const AttendancePlan& plan, const XDate& first, const XDate& last);

    // What a failed statement means for the run, decided in JudgeFailure
    // alone (its comment holds the table of answers).
    enum class FailureMeaning {
        kLostConnection,     // the statement runs again on a new connection
        kRefusedForItsText,  // what the database lacks or cannot run: a guard may skip it
        kFailedRead,         // no answer at all: the run fails
    };
    // What the failed statement was.
    enum class Asked {
        kCatalogue,  // a probe of a table or field
        kStatement,  // a query, of the plan when it has tables
        kRows,       // the rows of a statement that ran (a cursor move)
    };
    // `text` is FormatComError's text of the failure. For an answer that
    // needs the catalogue, connects anew and asks it, which may throw what
    // a probe throws.
    FailureMeaning JudgeFailure(const XString& text, const ado::ComError& error, Asked asked);
    // Whether the catalogue, asked afresh (no column list read before), lacks
    // a table or field of the plan (a probe that could not ask is no such
    // answer).
    bool CatalogueLacksPartOfPlan();
    // Logs the message at the level and throws it as XSourceRefused: the
    // plan needs what the catalogue lacks.
    [[noreturn]] void RefusePlan(int level, const XString& message, const XString& method);
    // A probe that failed: asked again after a lost connection, a failed
    // read throws XReadError naming what was asked, and a refused statement
    // keeps its reason as ProbeFailure() and answers false.
    template <class Probe>
    bool AnswerFailedProbe(const ado::ComError& error, const XString& asked, Probe probe);
    template <class Probe>
    bool ProbeAgainAfterLoss(Probe probe);
    bool probeRetrying_ = false;
    XString probeFailure_;
    // True when the probes of the current type are answered from column lists.
    bool ProbesByColumnList() const;
    // The table's column names, read once per connection; throws
    // ado::ComError when they cannot be read. A missing table has none.
    const std::vector<std::string>& TableColumns(const XString& tableName);
    // Column lists read on the open connection, by the table name asked for.
    std::map<std::string, std::vector<std::string>> tableColumns_;

    // A move of the record set; false at its end or without a record set.
    // A failure to read the rows throws (see ThrowReadFailure): it must never
    // pass for the end of the data.
    bool MoveCursor(void (ado::Recordset::*move)());
    // Throws what a failed read of the rows means: XConnectionLost for a
    // lost connection, else XReadError with the driver's reason.
    [[noreturn]] void ThrowReadFailure(const ado::ComError& error);
    // Every statement of this layer is a query, and one answered without a
    // result set, or with columns it did not select, was answered out of
    // step: psqlODBC, after a failed read of one of its own statements
    // (which it keeps to itself), answers each statement with the answer
    // meant for the one before. `columns` names what the query selects, in
    // order ("" for an expression, whose name drivers make up; empty: not
    // known). Throws ado::ComError kHrFetchFailed, a failed read, rather
    // than read another statement's rows, or none, as this one's.
    static void ExpectResultSet(const ado::Recordset& opened, const std::vector<std::string>& columns = {});
    // The names of the columns the plan's query selects, as ExpectResultSet
    // takes them.
    std::vector<std::string> PlanColumns() const;
    // Opens a probe query on a record set of its own: whole when the probe
    // counts its rows, a stream otherwise.
    std::unique_ptr<ado::Recordset> OpenProbe(const XString& sql, bool wholeResult);
    XString BuiltQueryText();
    // Runs fn with the probe's record set as the current one.
    template <class Fn>
    auto WithRecordset(std::unique_ptr<ado::Recordset>& probe, Fn fn);
    // The common steps of the readers that read a value themselves.
    template <class Result, class Convert>
    Result ReadField(DataAccessField* field, Result nullResult, bool dateReader, Convert convert);
    // The Oracle integer case: a negative whole decimal under Oracle (ODBC).
    bool IsOracleInteger(const ado::Value& value) const;
    std::int64_t OracleInteger(const ado::Value& value);
};

// Masks the value of every pair that begins with key (case-sensitive, '='
// included), at the top of the connection string or inside a quoted value,
// with kPasswordMask; false when no pair has the key.
bool MaskPassword(const char* key, XString& text);
// Masks the value of every "Password" and "Pwd" pair, keys read as ADO reads
// them (any letter case, blanks ignored), quoted values searched too: a
// string may carry more than one password, and every one is a secret.
void MaskPasswords(XString& text);
