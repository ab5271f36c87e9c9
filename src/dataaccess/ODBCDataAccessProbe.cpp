// ODBCDataAccess: the catalogue probes that tell whether a table or a field
// exists, and the column listing of a table. A probe answers false when the
// catalogue lacks the name or its statement was refused for its text, and
// throws everything else, which fails the run: a connection lost again, a
// catalogue that could not be read, any exception that is no driver's error.

#include "dataaccess/ODBCDataAccess.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Decides whether a table or field exists by choosing a statement for the databaseType and judging
// its result. DoTableExists and DoFieldExists pick the statement and a Judgement, OpenProbe opens
// it, and WithRecordset lends it to the record-set helpers for counting or reading. Types 11 to 13
// are normally answered from tableColumns_, a per-table cache filled by TableColumns. Driver
// errors go to AnswerFailedProbe, which repeats the probe once after a lost connection, throws, or
// records a refusal in probeFailure_. A false answer therefore has to be read together with
// probeFailure_, as CatalogueLacksPartOfPlan does.
constexpr int kDBaseXBase = 2;

// What makes a probe answer true: for kOpening that the statement opened, for kRows that it
// returned at least one row, for kValue that the first column of its first row is above zero. A
// plain COUNT returns one row even when it counts nothing, so under kRows it is true whenever it
// opens.
enum class Judgement { kOpening, kRows, kValue };

// The template with each "%s" replaced by the next argument, unchanged.
XString Fill(const XString& pattern, const XString& first, const XString& second = XString())
{
    // Inserted arguments are not scanned again, so a "%s" inside a name stays as it is. "SELECT %s
    // FROM %s" with ID and ORDERS gives "SELECT ID FROM ORDERS"; a third "%s" would be copied
    // literally, and a second one without its argument becomes empty text.
    std::string text;
    const XString* arguments[] = {&first, &second};
    int used = 0;
    for (const char* p = pattern.CStr(); *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && used < 2) {
            text += arguments[used++]->CStr();
            ++p;
        } else {
            text += *p;
        }
    }
    return XString(text.c_str());
}

// A name to be placed inside a quoted SQL literal: inner apostrophes doubled.
XString InLiteral(const XString& name)
{
    // Quotes the whole name, then strips the outer pair, because the templates bring their own
    // quotes. A'B becomes 'A''B' with 6 characters; dropping the first and keeping 6 - 2 = 4
    // leaves A''B.
    const XString quoted = name.SingleQuoted();
    return quoted.Mid(1).Left(quoted.Length() - 2);
}

// Postgres names come in double quotes, which become the literal's quotes.
XString PostgresLiteral(const XString& name)
{
    // The literal's outer quotes come from the name itself: "Ab" becomes 'Ab', while a name
    // without double quotes gets none. That is why the Postgres templates write = %s with no
    // quotes around it.
    std::string text;
    for (const char* p = name.CStr(); *p != '\0'; ++p) {
        if (*p == '"') {
            text += '\'';
        } else if (*p == '\'') {
            text += "''";
        } else {
            text += *p;
        }
    }
    return XString(text.c_str());
}

XString Quoted(const XString& name, bool quote)
{
    return quote ? name.DoubleQuoted() : name;
}

// Follows each probe statement that was answered from a column list instead
// of being sent.
const char kFromColumnList[] = "Answered from the table's column list.";

// A name whose letters every database upper-cases alike. A '?' may stand for
// a character the code page lacks.
bool IsPlainAscii(const char* name)
{
    for (const char* p = name; *p != '\0'; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // pass as ASCII.
        if (static_cast<unsigned char>(*p) >= 0x80 || *p == '?') {
            return false;
        }
    }
    return true;
}

// How many listed columns the probe's UPPER(column_name) = UPPER(field)
// finds; nothing when a name outside plain ASCII leaves that to the
// database's own letter rules.
std::optional<int> ListedMatches(const std::vector<std::string>& columns, const XString& field)
{
    if (!IsPlainAscii(field.CStr())) {
        return std::nullopt;
    }
    // Zero is a real answer and differs from nullopt, which sends the caller to the database.
    // Columns ID and Name with the field NAME give 1. The loop goes on after a match, since a
    // later name outside ASCII must still withdraw the answer.
    int matches = 0;
    for (const std::string& column : columns) {
        if (!IsPlainAscii(column.c_str())) {
            return std::nullopt;
        }
        if (StrCompareNoCase(column.c_str(), field.CStr()) == 0) {
            ++matches;
        }
    }
    return matches;
}

}  // namespace

// The range has to agree with the types whose probes query all_tab_columns in DoTableExists and
// DoFieldExists, because the cached list replaces exactly those statements. The trial-query flag
// takes precedence, as it does when the statement is chosen.
bool ODBCDataAccess::ProbesByColumnList() const
{
    return (flags & kProbeByTrialQuery) == 0 && databaseType >= 11 && databaseType <= 13;
}

const std::vector<std::string>& ODBCDataAccess::TableColumns(const XString& tableName)
{
    // The key keeps the caller's spelling, so Orders and ORDERS are cached apart although the
    // query matches both alike. An empty list is cached as well: a table found missing stays
    // missing here until tableColumns_ is cleared.
    const std::string key = tableName.CStr();
    const auto known = tableColumns_.find(key);
    if (known != tableColumns_.end()) {
        return known->second;
    }
    const XString sql = Fill("SELECT column_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('%s')",
                             InLiteral(tableName));
    Log(9, XString("Table Columns query:") + sql, XString());
    // Read whole at the opening, so a failure is the opening's ComError.
    auto listing = OpenProbe(sql, true);
    ExpectResultSet(*listing, {"column_name"});
    std::vector<std::string> names;
    // An open record set stands on its first row, if any.
    for (; !listing->IsEOF(); listing->MoveNext()) {
        names.emplace_back(TranslateString(listing->Fields().Item(0).GetValue()).CStr());
    }
    listing->Close();
    // Stored only after the whole listing was read, so a failure midway leaves no partial list in
    // the cache. The returned reference points into tableColumns_ and must not be used after the
    // cache is cleared.
    return tableColumns_.emplace(key, std::move(names)).first->second;
}

// A client-side cursor fetches the rows at opening, which lets ADO report a row count; a
// forward-only server cursor has none to give. Callers that need just the opening or one value
// pass false, so a SELECT * on a large table is not fetched whole. A failure to open reaches the
// caller as a ComError.
std::unique_ptr<ado::Recordset> ODBCDataAccess::OpenProbe(const XString& sql, bool wholeResult)
{
    auto probe = CreateRecordset();
    probe->SetCursorLocation(wholeResult ? ado::adUseClient : ado::adUseServer);
    probe->Open(sql.CStr(), *connection, ado::adOpenForwardOnly, ado::adLockReadOnly,
                ado::adCmdText);
    ExpectResultSet(*probe);
    return probe;
}

// Runs fn with the probe as the current record set and puts the previous
// one back afterwards, also when fn throws.
template <class Fn>
auto ODBCDataAccess::WithRecordset(std::unique_ptr<ado::Recordset>& probe, Fn fn)
{
    // While fn runs, the caller's probe variable holds the previous record set, so fn has to work
    // through the member recordset. The destructor swaps back after fn's result is computed, and
    // the caller can then close or read its probe again.
    struct Swap {
        std::unique_ptr<ado::Recordset>& a;
        std::unique_ptr<ado::Recordset>& b;
        Swap(std::unique_ptr<ado::Recordset>& x, std::unique_ptr<ado::Recordset>& y) : a(x), b(y)
        {
            std::swap(a, b);
        }
        ~Swap() { std::swap(a, b); }
    } installed(recordset, probe);
    return fn();
}

// Appends the reason of the latest refused probe, if there is one. The text describes just the
// last probe, since each DoTableExists or DoFieldExists call empties it first.
XString ODBCDataAccess::WithProbeFailure(const XString& message) const
{
    return probeFailure_.Length() != 0 ? message + " " + probeFailure_ : message;
}

// Tests whether a statement is accepted before it is chosen as the probe; its rows are not looked
// at. A lost connection also gives false here, and it is then left to the probe that follows to
// meet the loss and handle it.
bool ODBCDataAccess::TrialQuery(const XString& sql)
{
    try {
        OpenProbe(sql, false)->Close();
        return true;
    } catch (const ado::ComError&) {
        return false;
    }
}

bool ODBCDataAccess::DoTableExists(const XString& tableName)
{
    Log(9, XString("Table Exists query:") + tableName, XString());
    // Emptied before anything can fail, so that a reason found here after the call belongs to this
    // probe and not to an earlier one.
    probeFailure_ = XString();
    if (databaseType == kDBaseXBase) {
        Log(8, "Need to define USE_XBASE!!", XString());
        return false;
    }
    try {
        const XString literal = InLiteral(tableName);
        XString sql;
        Judgement judgement = Judgement::kRows;
        // The flag outranks the database type: the configured template is tried, and its opening
        // alone decides.
        if ((flags & kProbeByTrialQuery) != 0) {
            sql = Fill(selectAllTemplate, tableName);
            judgement = Judgement::kOpening;
        } else {
            switch (databaseType) {
            case 1:
            case 3:
                // The name stands here as an identifier, so the raw tableName is used and not the
                // escaped literal. Judging by the opening makes an empty table count as existing.
                sql = Fill("SELECT * FROM %s", tableName);
                judgement = Judgement::kOpening;
                break;
            case 4:
            case 14:
                sql = Fill("SELECT COUNT(*) FROM %s", tableName);
                judgement = Judgement::kOpening;
                break;
            case 5:
                sql = Fill("SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND "
                           "UPPER(name) = UPPER('%s')",
                           literal);
                break;
            case 6:
                sql = Fill("SELECT TABLE_NAME FROM information_schema.TABLES T WHERE "
                           "(table_name = '%s')",
                           literal);
                break;
            case 7:
                sql = Fill("SELECT * FROM sqlite_master WHERE type='table' AND name='%s'", literal);
                break;
            case 9:
                sql = Fill("SELECT Name FROM MSysObjects WHERE Type=1 AND Flags=0 AND Name='%s'",
                           literal);
                // If the system table cannot be queried, the table itself is counted instead. The
                // judgement stays kRows, which suits both: the catalogue query returns a row for a
                // match, and the COUNT returns its single row once it opens.
                if (!TrialQuery(sql)) {
                    sql = XString("Select COUNT(*) From ") + Quoted(tableName, quoteTables);
                }
                break;
            case 10:
                sql = postgresCountProbe
                          ? Fill("SELECT COUNT(*) FROM %s", tableName)
                          : Fill("SELECT tablename FROM pg_tables WHERE tableowner = current_user "
                                 "AND tablename = %s",
                                 PostgresLiteral(tableName));
                // The flag works for one probe only. It is cleared before the statement is sent,
                // so the next probe goes to pg_tables whether or not this one succeeds.
                postgresCountProbe = false;
                break;
            case 11:
            case 12:
            case 13:
                sql = Fill("SELECT DISTINCT table_name FROM all_tab_columns WHERE "
                           "UPPER(table_name) = UPPER('%s')",
                           literal);
                break;
            case 15:
                sql = Fill("SELECT name FROM sysobjects WHERE (type = 'U' OR type = 'V') AND "
                           "UPPER(name) = UPPER('%s')",
                           literal);
                break;
            case 16:
                sql = Fill("SELECT DISTINCT tbl FROM sysprogress.\"SYSTABLES\" WHERE UPPER(tbl) = "
                           "UPPER('%s')",
                           literal);
                break;
            case 18:
                sql = Fill("SELECT COUNT(*) FROM systables WHERE tabname = '%s'", literal);
                if (!TrialQuery(sql)) {
                    sql = Fill("Select COUNT(*) From %s", tableName);
                }
                judgement = Judgement::kValue;
                break;
            case 19:
            case 20:
                sql = Fill("Select COUNT(*) From %s", tableName);
                judgement = Judgement::kOpening;
                break;
            case 21:
                sql = Fill("Select COUNT(*) From %s", tableName);
                judgement = Judgement::kValue;
                break;
            default:
                throw XException("DB Type not defined for TableExists yet, feel free to do so.", 0);
            }
        }
        Log(9, XString("Table Exists query:") + sql, XString());
        // The statement above is still built and logged for these types although it is not sent;
        // the second log line tells a reader of the log so.
        if (ProbesByColumnList()) {
            // The same rows the probe counts: the table's catalogue entries.
            const bool found = !TableColumns(tableName).empty();
            Log(8, kFromColumnList, XString());
            return found;
        }
        // Only kRows needs the whole result on the client, because it alone asks for a count.
        auto probe = OpenProbe(sql, judgement == Judgement::kRows);
        bool found = true;
        if (judgement == Judgement::kRows) {
            found = WithRecordset(probe, [this] { return GetRecordCount(); }) > 0;
        } else if (judgement == Judgement::kValue) {
            // The value is read through recordset, which is the probe for as long as the lambda
            // runs. An empty result stops at GetFirstRecord, so no field is read without a row.
            found = WithRecordset(probe, [this] {
                return GetFirstRecord() && TranslateInt(recordset->Fields().Item(0).GetValue()) > 0;
            });
        }
        probe->Close();
        return found;
    } catch (const ado::ComError& error) {
        // The repeat after a lost connection calls this method again from the start, so the
        // statement is chosen and built anew for the new connection.
        return AnswerFailedProbe(error, tableName, [&] { return DoTableExists(tableName); });
    }
}

template <class Probe>
bool ODBCDataAccess::AnswerFailedProbe(const ado::ComError& error, const XString& asked, Probe probe)
{
    // The driver's error is sorted into three outcomes. Only a refusal of the statement itself
    // becomes a false answer; a lost connection or a failed read says nothing about whether the
    // name exists, so those must not end as false.
    switch (JudgeFailure(FormatComError(connection.get(), error), error, Asked::kCatalogue)) {
    case FailureMeaning::kLostConnection:
        return ProbeAgainAfterLoss(probe);
    case FailureMeaning::kFailedRead:
        // A catalogue whose rows could not be read said nothing of what it lists.
        ThrowReadError(XString(", asking the catalogue about ") + asked + ": " + DriverReason(error));
    case FailureMeaning::kRefusedForItsText:
        break;
    }
    // Keeps the reason so that callers can tell a refused statement from a catalogue that answered
    // and did not list the name.
    probeFailure_ = DriverReason(error);
    return false;
}

bool ODBCDataAccess::CatalogueLacksPartOfPlan()
{
    Log(8, "Asking the catalogue whether the query named what the database lacks.", XString());
    // The column lists were read before the statement: the catalogue may
    // have changed since.
    tableColumns_.clear();
    // A refused probe proves nothing about the name, so it does not count as lacking. A table
    // therefore counts as lacking when its probe ran and found nothing, not when the database
    // refused the probe.
    const auto lacks = [this](bool found) { return !found && probeFailure_.Length() == 0; };
    // Tables come first and the search stops at the first one lacking. For types 11 to 13 this
    // loop also refills the column lists, which the field loop below then reuses without another
    // query.
    for (int i = 0; i < tables.Count(); ++i) {
        if (lacks(DoTableExists(tables.Get<ODBCTable>(i)->plainName))) {
            return true;
        }
    }
    for (int i = 0; i < fields.Count(); ++i) {
        const auto* field = fields.Get<ODBCField>(i);
        // Fields without a table have nothing to be looked up in and are passed over.
        if (field->table != nullptr && lacks(DoFieldExists(field->table->plainName, field->fieldName))) {
            return true;
        }
    }
    return false;
}

template <class Probe>
bool ODBCDataAccess::ProbeAgainAfterLoss(Probe probe)
{
    // A probe cut off from the database cannot say a table or field is
    // missing: it is asked once more on a new connection.
    if (probeRetrying_) {
        throw XConnectionLost("The connection to the data source was lost while its catalogue was read.");
    }
    // The flag stays set through the reconnection and the repeated probe, so a second loss ends in
    // the exception above and not in endless repeats. The destructor clears it also when either of
    // them throws, which leaves the next probe its own single retry.
    struct Retrying {
        bool& flag;
        explicit Retrying(bool& f) : flag(f) { flag = true; }
        ~Retrying() { flag = false; }
    } retrying(probeRetrying_);
    ReconnectAfterLoss(XString());
    return probe();
}

bool ODBCDataAccess::DoFieldExists(const XString& tableName, const XString& fieldName)
{
    probeFailure_ = XString();
    if (databaseType == kDBaseXBase) {
        return false;
    }
    try {
        const XString table = InLiteral(tableName);
        const XString field = InLiteral(fieldName);
        XString sql;
        Judgement judgement = Judgement::kRows;
        if ((flags & kProbeByTrialQuery) != 0) {
            // The template takes the field first and the table second; swapping the arguments
            // would still build a statement, but for the wrong names.
            sql = Fill(selectFieldTemplate, fieldName, tableName);
            judgement = Judgement::kOpening;
        } else {
            switch (databaseType) {
            case 1:
            case 3:
            case 14:
                sql = Fill("SELECT %s FROM %s", fieldName, tableName);
                judgement = Judgement::kOpening;
                break;
            case 4:
                sql = Fill("SELECT COUNT(%s) FROM %s", fieldName, tableName);
                judgement = Judgement::kOpening;
                break;
            case 5:
            case 15:
                sql = Fill("SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON "
                           "syscolumns.id=sysobjects.id WHERE UPPER(sysobjects.name) = UPPER('%s') "
                           "AND UPPER(syscolumns.name) = UPPER('%s')",
                           table, field);
                break;
            case 6:
                sql = Fill("SELECT column_name FROM information_schema.COLUMNS C WHERE "
                           "(table_name = '%s' AND column_name = '%s')",
                           table, field);
                break;
            case 7:
                // The table's own column list: a LIKE on the CREATE text
                // cannot tell a column from part of another one's name.
                sql = Fill("SELECT name FROM pragma_table_info('%s') WHERE UPPER(name) = "
                           "UPPER('%s')",
                           table, field);
                break;
            case 9:
                // Judged by kRows although it is a COUNT: with an existing field it returns one
                // row whatever the count, so a table without data does not make its fields look
                // missing.
                sql = XString("Select COUNT(") + Quoted(fieldName, quoteFields) + ") From " +
                      Quoted(tableName, quoteTables);
                break;
            case 10:
                // The condition attnum > 0 leaves out the system columns that Postgres keeps for
                // each table, such as ctid. The table name brings its own quotes from
                // PostgresLiteral, while the field name gets them from the template.
                sql = Fill("SELECT attname AS testfield FROM pg_class, pg_attribute WHERE relname "
                           "= %s AND pg_class.oid = attrelid  AND attnum > 0 AND attname='%s'",
                           PostgresLiteral(tableName), field);
                break;
            case 11:
            case 12:
            case 13:
                sql = Fill("SELECT column_name FROM all_tab_columns WHERE UPPER(table_name) = "
                           "UPPER('%s') AND UPPER(column_name) = UPPER('%s')",
                           table, field);
                break;
            case 16:
                // Here the field comes before the table in the statement, so the arguments are
                // passed in the opposite order to the other catalogue queries.
                sql = Fill("SELECT \"_Field-Name\" FROM pub.\"_field\" WHERE \"_Field-Name\" = "
                           "'%s' AND \"_file-recid\" = (SELECT ROWID FROM pub.\"_file\" WHERE "
                           "\"_file-name\" = '%s')",
                           field, table);
                break;
            case 18:
                sql = Fill("select tabid from systables where tabname='%s' and colname = '%s' ",
                           table, field);
                if (!TrialQuery(sql)) {
                    Log(8, "TrialQuery Failed.  Trying Count", XString());
                    Log(9, XString("TrialQuery Failed: ") + sql, XString());
                    sql = Fill("Select COUNT(%s) From %s", fieldName, tableName);
                }
                judgement = Judgement::kValue;
                break;
            case 19:
                sql = XString("Select COUNT(") + Quoted(fieldName, quoteFields) + ") From " +
                      tableName;
                judgement = Judgement::kOpening;
                break;
            case 20:
                sql = XString("SELECT ") + fieldName.DoubleQuoted() + " FROM " +
                      tableName.DoubleQuoted();
                judgement = Judgement::kOpening;
                break;
            case 21:
                // The judgement stays kRows, so the COUNT's single row is enough. Its value is not
                // read, and a field holding nothing but nulls still exists.
                sql = Fill("Select COUNT(%s) From %s", fieldName, tableName);
                break;
            default:
                throw XException("DB Type not defined for FieldExists yet, feel free to do so.", 0);
            }
        }
        Log(9, XString("Field Exists query:") + sql, XString());
        if (ProbesByColumnList()) {
            // The condition tests whether there is an answer, not whether it is above zero: a
            // count of 0 enters the block and returns false. With nullopt control falls through,
            // and the statement built above is sent after all.
            if (const std::optional<int> count = ListedMatches(TableColumns(tableName), fieldName)) {
                Log(8, kFromColumnList, XString());
                if (*count <= 0) {
                    Log(8, XString("Query RecordCount = ") + XString(static_cast<std::int32_t>(*count)),
                        XString());
                    return false;
                }
                Log(8, "Field Valid.", XString());
                return true;
            }
        }
        auto probe = OpenProbe(sql, judgement == Judgement::kRows);
        Log(8, "Query Succeeded.", XString());
        if (judgement == Judgement::kRows) {
            Log(8, "Check Result Count.", XString());
            // The probe is back in the local variable once the count is known, which is why the
            // closing below goes through probe and not recordset.
            const int count = WithRecordset(probe, [this] { return GetRecordCount(); });
            if (count <= 0) {
                probe->Close();
                Log(8, XString("Query RecordCount = ") + XString(static_cast<std::int32_t>(count)),
                    XString());
                return false;
            }
        } else if (judgement == Judgement::kValue) {
            Log(8, "Check Result.", XString());
            if (!WithRecordset(probe, [this] { return GetFirstRecord(); })) {
                probe->Close();
                Log(8, "No Record.", XString());
                return false;
            }
            Log(8, "Record Found.", XString());
            // The record set has been swapped back by now but still stands on the row that
            // GetFirstRecord found, so the value is read through probe.
            const int value = TranslateInt(probe->Fields().Item(0).GetValue());
            if (value <= 0) {
                probe->Close();
                Log(8, XString("Record Value =") + XString(static_cast<std::int32_t>(value)),
                    XString());
                return false;
            }
        }
        probe->Close();
        Log(8, "Field Valid.", XString());
        return true;
    } catch (const ado::ComError& error) {
        // Table and field are joined as "table.field" only to name what was asked in a read error.
        return AnswerFailedProbe(error, tableName + "." + fieldName,
                                 [&] { return DoFieldExists(tableName, fieldName); });
    }
}

void ODBCDataAccess::LogTableColumns(ODBCTable* table)
{
    if (table == nullptr) {
        return;
    }
    Log(8, table->tableName + " contents:", XString());
    try {
        // A separate object, so that this object's record set and plan stay
        // as they are.
        auto lister = std::make_unique<ODBCDataAccess>(0x09);
        // Runs on a connection of its own, opened from the same connection string, so a failure
        // here does not touch the connection in use.
        lister->Connect(connectionString);
        lister->RunQuery(XString("SELECT * FROM ") + table->tableName);
        const int count = lister->GetFieldCount();
        for (int i = 0; i < count; ++i) {
            // The names are written by this object's Log, not the lister's, so they follow the
            // heading logged above.
            Log(8, lister->GetFieldName(static_cast<std::int16_t>(i)), XString());
        }
        lister->CloseQuery();
        lister->Disconnect();
    } catch (const std::exception&) {
        // The listing is a diagnostic aid only.
    }
}
