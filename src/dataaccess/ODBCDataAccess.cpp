// ODBCDataAccess: construction, running a query into the record set, walking
// and counting it, and the texts and exceptions made from ado errors.

#include "dataaccess/ODBCDataAccess.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <QString>

#include "writer/SISExpHeader.h"

namespace {

constexpr int kDBaseXBase = 2;

// A cursor move that failed to read rows (a stream's next block, or its
// statement run again), as against a move the record set does not allow.
bool IsReadFailure(const ado::ComError& error)
{
    return error.Error() == ado::kHrFetchFailed || error.Error() == ado::kHrExecuteFailed ||
           error.Error() == ado::kHrConnectionClosed;
}

// A column a driver names as it was selected (in its own letter case): a
// plain SQL name, not an expression.
bool IsPlainName(const XString& name)
{
    const char* p = name.CStr();
    if (!IsSqlNameStart(*p)) {
        return false;
    }
    while (*++p != '\0') {
        if (!IsSqlNamePart(*p)) {
            return false;
        }
    }
    return true;
}

struct StatusText {
    long status;
    const char* text;
};

// The field-status texts, kept as the host's logs know them.
const StatusText kStatusTexts[] = {
    {0, "adFieldOK - OK."},
    {2, "adFieldCantConvertValue - The field cannot be retrieved or stored without loss of data."},
    {3, "adFieldIsNull - The provider returned a VARIANT value of type VT_NULL and that the field "
        "is not empty."},
    {4, "adFieldTruncated - Variable-length data was truncated when reading from the data "
        "source."},
    {5, "adFieldSignMismatch - Data value returned by the provider was signed but the data type "
        "of the ADO field value was unsigned."},
    {6, "adFieldDataOverflow - The data returned from the provider overflowed the data type of "
        "the field."},
    {7, "adFieldCantCreate - The field could not be added because the provider exceeded a "
        "limitation (such as the number of fields allowed)."},
    {8, "adFieldUnavailable - The provider could not determine the value when reading from the "
        "data source. For example, the row was just created, the default value for the column "
        "was not available, and a new value had not yet been specified."},
    {9, "adFieldPermissionDenied - The field cannot be modified because it is defined as "
        "read-only."},
    {10, "adFieldIntegrityViolation - The field cannot be modified because it is a calculated "
         "or derived entity."},
    {11, "adFieldSchemaViolation - The value violated the data source schema constraint for the "
         "field."},
    {12, "adFieldBadStatus - An invalid status value was sent from ADO to the OLE DB provider. "
         "Possible causes include an OLE DB 1.0 or 1.1 provider, or an improper combination of "
         "Value and Status."},
    {13, "adFieldDefault - The default value for the field was used when setting data."},
    {15, "adFieldIgnore - This field was skipped when setting data values in the source. The "
         "provider set no value."},
    {16, "adFieldDoesNotExist - The field specified does not exist."},
    {17, "adFieldInvalidURL - The data source URL contains invalid characters."},
    {18, "adFieldResourceLocked - The provider was unable to perform the operation because the "
         "data source is locked by one or more other application or process."},
    {19, "adFieldResourceExists - The provider was unable to perform the operation because an "
         "object already exists at the destination URL and it is not able to overwrite the "
         "object."},
    {20, "adFieldCannotComplete - The server of the URL specified by Source could not complete "
         "the operation."},
    {21, "adFieldVolumeNotFound - The provider is unable to locate the storage volume indicated "
         "by the URL."},
    {22, "adFieldOutOfSpace - The provider is unable to obtain enough storage space to complete "
         "a move or copy operation."},
    {23, "adFieldCannotDeleteSource - During a move operation, a tree or subtree was moved to a "
         "new location, but the source could not be deleted."},
    {24, "adFieldReadOnly - The field in the data source is defined as read-only."},
    {25, "adFieldResourceOutOfScope - A source or destination URL is outside the scope of the "
         "current record."},
    {26, "adFieldAlreadyExists - The specified field already exists."},
    {65536, "adFieldPendingInsert - The Append operation caused the status to be set. The Field "
            "has been marked to be added to the Fields collection after the Update method is "
            "called."},
    {131072, "adFieldPendingDelete - The Delete operation caused the status to be set. The field "
             "has been marked for deletion from the Fields collection after the Update method "
             "is called."},
    {262144, "adFieldPendingChange - Either the field has been deleted and then re-added, perhaps "
             "with a different data type, or that the value of the field which previously had a "
             "status of adFieldOK has changed. The final form of the field will modify the "
             "Fields collection after the Update method is called."},
    {524288, "adFieldPendingUnknown - The provider cannot determine what operation caused field "
             "status to be set."},
    {1048576, "adFieldPendingUnknownDelete - The provider cannot determine what operation caused "
              "field status to be set, and that the field will be deleted from the Fields "
              "collection after the Update method is called."},
};

const char* FieldStatusText(long status)
{
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return "Undefined field status.";
}

}  // namespace

ODBCDataAccess::ODBCDataAccess(int dataAccessFlags)
    : flags(dataAccessFlags),
      selectAllTemplate("SELECT * FROM %s"),
      selectFieldTemplate("SELECT %s FROM %s"),
      tables(5),
      fields(5),
      conditions(5),
      joins(5),
      orders(2),
      groupBy(1)
{
    try {
        connection = std::make_unique<ado::Connection>();
    } catch (const ado::ComError& error) {
        throw XException("Failed to initialize connection.", error.Error());
    }
}

ODBCDataAccess::~ODBCDataAccess()
{
    recordset.reset();
    connection.reset();
    // Every table ends with ClearQuery; a run cut short may leave a plan.
    ClearQueryLists();
}

std::unique_ptr<ado::Recordset> ODBCDataAccess::CreateRecordset()
{
    try {
        return std::make_unique<ado::Recordset>();
    } catch (const ado::ComError&) {
        ThrowError(0, "Failed to create query object for: %s", BuildQuery().CStr());
    }
}

int ODBCDataAccess::RunQuery(const XString& sql, bool wholeResult, const std::vector<std::string>& columns)
{
    Log(8, "Running Query", "ODBCDataAccess::RunQuery");
    if (databaseType == kDBaseXBase) {
        return 0;
    }
    recordset.reset();
    recordset = CreateRecordset();
    Log(9, sql, XString());
    try {
        // A table read holds one block of rows at a time; only a whole
        // result can be counted and walked back.
        const ado::CursorType cursor =
            !wholeResult || (flags & kForwardOnly) != 0 ? ado::adOpenForwardOnly : ado::adOpenStatic;
        recordset->SetCursorLocation(wholeResult ? ado::adUseClient : ado::adUseServer);
        recordset->Open(sql.CStr(), *connection, cursor,
                        (flags & kPessimisticLocking) != 0 ? ado::adLockPessimistic
                                                           : ado::adLockReadOnly,
                        ado::adCmdText);
        ExpectResultSet(*recordset, columns);
        return 0;
    } catch (const ado::ComError& error) {
        const XString text = FormatComError(connection.get(), error);
        Log(9, XString("RunQuery: While executing: ") + sql + ", " + text, XString());
        // The catalogue question may run statements of its own: the text
        // keeps this one's records.
        switch (JudgeFailure(text, error, Asked::kStatement)) {
        case FailureMeaning::kLostConnection:
            lostConnectionReason_ = error.Description().c_str();
            return ClassifyOracleError(text);
        case FailureMeaning::kFailedRead:
            ThrowReadError(XString(": ") + DriverReason(error));
        case FailureMeaning::kRefusedForItsText:
            break;
        }
        XString refused;
        refused.Format(1025, "While executing query: %s", text.CStr());
        throw XSourceRefused(refused.CStr());
    }
}

void ODBCDataAccess::ExpectResultSet(const ado::Recordset& opened, const std::vector<std::string>& columns)
{
    const auto outOfStep = [](const std::string& why) {
        throw ado::ComError(ado::kHrFetchFailed, ado::Errors({ado::Error{0, "", why, "ODBCDataAccess"}}));
    };
    if (opened.State() != ado::adStateOpen) {
        outOfStep("The query gave no result set.");
    }
    if (columns.empty()) {
        return;
    }
    const ado::Fields& given = opened.Fields();
    bool same = given.Count() == static_cast<long>(columns.size());
    std::string names;
    for (long i = 0; i < given.Count(); ++i) {
        const std::string& name = given.Item(static_cast<std::int16_t>(i)).Name();
        names += (i > 0 ? ", " : "") + name;
        // Some drivers name a column with its table ("table.column"; the
        // SQLite driver with LongNames=1): the column's own name is the last part.
        const std::size_t dot = name.rfind('.');
        const char* own = name.c_str() + (dot == std::string::npos ? 0 : dot + 1);
        same = same && (columns[i].empty() || StrCompareNoCase(columns[i].c_str(), own) == 0);
    }
    if (!same) {
        outOfStep("The query was answered with other columns (" + names + ").");
    }
}

std::vector<std::string> ODBCDataAccess::PlanColumns() const
{
    std::vector<std::string> columns;
    for (int i = 0; i < fields.Count(); ++i) {
        const ODBCField* field = fields.Get<ODBCField>(i);
        const bool plain = field != maxField && field->prefixText.Length() == 0 && IsPlainName(field->fieldName);
        columns.emplace_back(plain ? field->fieldName.CStr() : "");
    }
    return columns;
}

// Which failure skips a table, and which fails the run:
//
//   failure                               probe (kCatalogue)  statement (kStatement)     rows (kRows)
//   class 08, 57P01-03, ORA-03113/03135,  lost connection     lost connection            lost connection
//     ORA-12170 (time-out)
//   rows that could not be fetched        failed read         failed read                failed read
//   class 42                              refused             refused                    failed read
//   the SQLite driver's HY000, result     refused             of a plan: refused when    failed read
//     code 1 (unknown name, syntax, or                        the catalogue, asked
//     a failure while the statement ran:                      again, lacks a table or
//     an overflow, a function's error)                        field of the plan; else
//                                                             failed read. Outside a
//                                                             plan: refused
//   the SQLite driver's HY000, any other  failed read         failed read                failed read
//     result code (I/O error 10, damaged
//     page 11, busy 5, locked 6, ...)
//   HY000 of any other driver             failed read         of a plan: as SQLite's     failed read
//                                                             code 1, the catalogue
//                                                             asked on a new connection;
//                                                             outside a plan: failed read
//   any other SQLSTATE                    failed read         failed read                failed read
//   no driver record: the layer refused   refused             refused                    failed read
//     (no open connection)
//   no driver record: the driver failed   failed read         failed read                failed read
//
// A lost connection is asked again once on a new connection. Refused means
// the database lacks what the statement names or cannot run its text: a
// probe answers "no" with the reason, a statement throws XSourceRefused, and
// so does a plan that needs a table or field a probe answered "no" for
// (RefusePlan). That is the one failure a guarded step or lookup skips;
// anything else -- a failed read, and any exception that is no driver's
// error, such as a failed allocation -- fails the run and is never taken for
// a table the school lacks. SQLite says HY000 with result code 1 both for a
// statement it refused and for one that failed while it ran, which the
// driver does at the execute unless it steps (StepAPI): only the catalogue
// tells them apart, as it does for another driver's HY000, which says
// nothing more; that driver's catalogue is asked only on a connection that
// has not just failed, SQLite's on the same one.
ODBCDataAccess::FailureMeaning ODBCDataAccess::JudgeFailure(const XString& text, const ado::ComError& error,
                                                            Asked asked)
{
    if (ClassifyOracleError(text) != kConnectionStands) {
        return FailureMeaning::kLostConnection;
    }
    if (asked == Asked::kRows || error.Error() == ado::kHrFetchFailed) {
        return FailureMeaning::kFailedRead;
    }
    // SQLite's result code for a statement it refused or that failed as it
    // ran (SQLITE_ERROR).
    constexpr std::int32_t kSqliteError = 1;
    const bool sqlite = connection->DbmsName() == "SQLite";
    bool refused = false;
    bool sqliteError = false;
    bool general = false;
    for (const ado::Error& record : error.Errors()) {
        const std::string& state = record.SqlState;
        if (state.empty() || state.compare(0, 2, "01") == 0) {
            continue;  // a warning beside the error
        }
        if (state.compare(0, 2, "42") == 0) {
            refused = true;
        } else if (state == "HY000" && sqlite) {
            if (record.Number != kSqliteError) {
                return FailureMeaning::kFailedRead;
            }
            sqliteError = true;
        } else if (state == "HY000") {
            general = true;
        } else {
            return FailureMeaning::kFailedRead;
        }
    }
    if (general || sqliteError) {
        if (asked == Asked::kCatalogue || tables.Count() == 0) {
            return sqliteError ? FailureMeaning::kRefusedForItsText : FailureMeaning::kFailedRead;
        }
        if (general) {
            // The connection that failed may answer the catalogue wrongly
            // too (a broken read of its socket leaves it out of step): ask a
            // new one.
            ReconnectAfterLoss(DriverReason(error));
        }
        return CatalogueLacksPartOfPlan() ? FailureMeaning::kRefusedForItsText : FailureMeaning::kFailedRead;
    }
    if (refused) {
        return FailureMeaning::kRefusedForItsText;
    }
    // No record to judge by: a statement the driver failed says nothing of
    // its text, and the layer refuses only without an open connection.
    return error.Error() == ado::kHrExecuteFailed ? FailureMeaning::kFailedRead
                                                   : FailureMeaning::kRefusedForItsText;
}

int ODBCDataAccess::ClassifyOracleError(const XString& text)
{
    const char* t = text.CStr();
    // Besides Oracle's own codes, any driver's connection failure (SQLSTATE
    // class 08, which leads each diagnostic record) is a lost connection, and
    // so is a session the server ended as it shut down (57P01 to 57P03).
    if (std::strstr(t, "ORA-03135") != nullptr || std::strstr(t, "ORA-03113") != nullptr ||
        std::strstr(t, "[08") != nullptr || std::strstr(t, "[57P0") != nullptr) {
        return XConnectionLost::kCode;
    }
    if (std::strstr(t, "ORA-12170") != nullptr) {
        return kQueryTimedOut;
    }
    return kConnectionStands;
}

void ODBCDataAccess::CloseQuery()
{
    ClearQuery();
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return;
    }
    try {
        if (recordset->State() == ado::adStateOpen) {
            recordset->Close();
        }
    } catch (const ado::ComError& error) {
        throw MakeComException(connection.get(), error);
    }
    recordset.reset();
}

int ODBCDataAccess::GetRecordCount()
{
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return 0;
    }
    long count = -1;
    try {
        count = recordset->RecordCount();
        Log(8, "GetRecordCount: Finishing Getting Record Count.", XString());
    } catch (const ado::ComError& error) {
        Log(8, XString("GetRecordCount: ") + FormatComError(connection.get(), error), XString());
    }
    Log(8, "GetRecordCount: Validating RecordCount.", XString());
    if (count == -1) {
        Log(8, "GetRecordCount: Lets determine record count manually.", XString());
        // Holds no more than a block of a stream; the GetFirstRecord after
        // the walk runs a stream's statement again, so no row is lost.
        count = 0;
        if (GetFirstRecord()) {
            count = 1;
            while (GetNextRecord()) {
                ++count;
            }
        }
    } else {
        Log(8, "GetRecordCount: Driver supports RecordCount", XString());
    }
    Log(8,
        XString("GetRecordCount: Found Record Count of ") +
            XString(static_cast<std::int32_t>(count)),
        XString());
    return static_cast<int>(count);
}

int ODBCDataAccess::KnownRecordCount()
{
    if (databaseType == kDBaseXBase || recordset == nullptr || recordset->State() != ado::adStateOpen) {
        return -1;
    }
    return static_cast<int>(recordset->RecordCount());
}

bool ODBCDataAccess::GetFirstRecord()
{
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return false;
    }
    try {
        if (recordset->IsEOF() && recordset->IsBOF()) {
            return false;
        }
        recordset->MoveFirst();
        return !recordset->IsEOF();
    } catch (const ado::ComError& error) {
        if (IsReadFailure(error)) {
            ThrowReadFailure(error);
        }
        Log(8, XString("GetFirstRecord Error: ") + error.Description().c_str(), XString());
    }
    return false;
}

bool ODBCDataAccess::GetNextRecord()
{
    return MoveCursor(&ado::Recordset::MoveNext);
}

bool ODBCDataAccess::GetLastRecord()
{
    return MoveCursor(&ado::Recordset::MoveLast);
}

bool ODBCDataAccess::MoveCursor(void (ado::Recordset::*move)())
{
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return false;
    }
    try {
        (recordset.get()->*move)();
        return !recordset->IsEOF();
    } catch (const ado::ComError& error) {
        if (IsReadFailure(error)) {
            ThrowReadFailure(error);
        }
        return false;
    }
}

void ODBCDataAccess::ThrowReadFailure(const ado::ComError& error)
{
    if (JudgeFailure(FormatComError(connection.get(), error), error, Asked::kRows) ==
        FailureMeaning::kLostConnection) {
        ThrowConnectionLost(XString(": ") + error.Description().c_str());
    }
    ThrowReadError(XString(": ") + DriverReason(error));
}

int ODBCDataAccess::GetFieldCount()
{
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return 0;
    }
    try {
        return static_cast<int>(recordset->Fields().Count());
    } catch (const ado::ComError& error) {
        throw MakeComException(connection.get(), error);
    }
}

XString ODBCDataAccess::GetFieldName(std::int16_t position)
{
    if (databaseType == kDBaseXBase || recordset == nullptr) {
        return XString();
    }
    return XString(recordset->Fields().Item(position).Name().c_str());
}

std::optional<ado::Field> ODBCDataAccess::GetAdoField(ODBCField* field)
{
    if (databaseType == kDBaseXBase) {
        return std::nullopt;
    }
    if (recordset == nullptr) {
        throw ado::ComError::Layer(ado::kHrObjectClosed, "ODBCDataAccess::GetAdoField");
    }
    if ((flags & kFieldsByName) != 0) {
        return recordset->Fields().Item(std::string(field->GetName().CStr()));
    }
    return recordset->Fields().Item(static_cast<std::int16_t>(field->fieldIndex));
}

XString ODBCDataAccess::FormatComError(const ado::Connection* errorConnection,
                                       const ado::ComError& error)
{
    XString text;
    if (errorConnection != nullptr) {
        for (const ado::Error& record : errorConnection->Errors()) {
            XString line;
            line.Format(1000, "Error number: %x\t%s\r\n", static_cast<unsigned>(record.Number),
                        record.Description.c_str());
            text += line;
        }
    }
    XString comPart;
    comPart.Format(1000, "COM Error Code = %08lx, Code Meaning = %s\r\nSource = %s, Description = %s",
                   static_cast<unsigned long>(static_cast<std::uint32_t>(error.Error())),
                   error.ErrorMessage().c_str(), error.Source().c_str(),
                   error.Description().c_str());
    text += comPart;
    Log(8, text, XString());
    return text;
}

XString ODBCDataAccess::DriverReason(const ado::ComError& error)
{
    XString reason;
    for (const ado::Error& record : error.Errors()) {
        // Drivers end their texts with a line break.
        XString description(record.Description.c_str());
        if (reason.Length() != 0) {
            reason += " ";
        }
        reason += description.Trim();
    }
    if (reason.Length() == 0) {
        reason = error.Description().c_str();
    }
    MaskPasswords(reason);
    return reason;
}

XException ODBCDataAccess::MakeComException(const ado::Connection* errorConnection,
                                            const ado::ComError& error)
{
    return XException(FormatComError(errorConnection, error).CStr(), 0);
}

XException ODBCDataAccess::MakeFieldStatusException(const ado::Connection* errorConnection,
                                                    const ado::ComError& error,
                                                    const ado::Field& field)
{
    const long status = field.Status();
    const XString message =
        FormatComError(errorConnection, error) + " Field Status: " + FieldStatusText(status);
    return XException(message.CStr(), static_cast<int>(status));
}

void ODBCDataAccess::ReportError(const XString& context, const XString& message)
{
    const XString text = context + ": " + message;
    emit writeError(QStringLiteral("Error"), QString::fromLatin1(text.CStr(), text.Length()));
}

void ODBCDataAccess::FinishExport()
{
    Log(7, "Finished Extraction", XString());
    Log(8, "Finishing Import", XString());
    if (!keepConnected) {
        Log(8, "Disconnecting", XString());
        Disconnect();
    }
    Log(8, "Saving Bridge Config", XString());
    SaveSchoolConfig();
    PublishImportFiles();
    Log(8, "Clearing Run Data", XString());
    DeleteOwnedObjects<SISExpHeader>(&headers_);
    currentHeader_ = nullptr;
    Log(5, "Export complete.", XString());
    emit writeProgress(QStringLiteral("bridge_complete"), -1);
    Log(8, "End Extract Log", XString());
    Log(8, "Extract Log Ended", XString());
    emit writeProgress(QStringLiteral("end_progress"), -1);
}
