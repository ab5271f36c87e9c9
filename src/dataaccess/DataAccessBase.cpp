/*
 * Declares, opens and ends an export table, and sorts free-text relations into contact kinds.
 * AddExportField feeds the plan, the bindings and the header together; OpenTable then runs that
 * plan through RunAttempts, and EndTable clears it for the next table. A query that loses its
 * connection or times out answers a code and may be tried again, while other failures arrive as
 * exceptions. Errors for a table that was not read meet in ThrowNotRead, which names the current
 * table. The relation map is filled in the constructor and searched by the comparator that sorts
 * it.
 */
#include "dataaccess/DataAccessBase.h"

#include <exception>

#include "utility/LUTEntry.h"
#include "utility/XException.h"
#include "writer/PhoneNumber.h"
#include "writer/SISExpCustomField.h"

namespace {

// Both strings are literals, so the table needs no set-up or cleanup; InitRelationMap makes the
// map's entries from it.
struct RelationKind {
    const char* word;
    const char* kind;
};

// In the order they are added; the map sorts them.
const RelationKind kRelationKinds[] = {
    {"MOTHER", "Family"},      {"MOM", "Family"},         {"FATHER", "Family"},      {"DAD", "Family"},
    {"BROTHER", "Family"},     {"SISTER", "Family"},      {"AUNT", "Family"},        {"UNCLE", "Family"},
    {"GRANDMOTHER", "Family"}, {"GRANDMA", "Family"},     {"GRANDFATHER", "Family"}, {"GRANDPA", "Family"},
    {"PARTNER", "Family"},     {"DOCTOR", "Health"},      {"DENTIST", "Health"},     {"DR", "Health"},
    {"EMERGENCY", "Emergency"}, {"GUARDIAN", "Emergency"},
};

}  // namespace

DataAccessBase::DataAccessBase() : relationMap(std::make_unique<XVector>(5, CompareByText))
{
    // A virtual call inside a constructor reaches this class's version, so an override in a
    // derived class does not fill the map here.
    InitRelationMap();
}

DataAccessBase::~DataAccessBase()
{
    Log(7, "Start DataAccessBase Destructor", "");
    // The vector holds entries made with new, so they are deleted while it still exists to list
    // them.
    DeleteLUTEntries(relationMap.get());
    relationMap.reset();
    Log(7, "End DataAccessBase Destructor", "");
}

XString& DataAccessBase::GetDSN()
{
    return dsn;
}

void DataAccessBase::InitRelationMap()
{
    // Emptying the map first lets this run again without leaving each word in it twice.
    DeleteLUTEntries(relationMap.get());
    for (const RelationKind& entry : kRelationKinds) {
        relationMap->Add(new LUTEntry(entry.word, entry.kind));
    }
}

// Reduces the text to bare capital letters before the search. "Step-Mother's" becomes
// "STEP-MOTHER'S", "STEP-MOTHER", "STEPMOTHER" and then "MOTHER", which gives "Family"; "Dr."
// becomes "DR" and gives "Health". Only a whole word matches, so "Mother and Father" becomes
// "MOTHERANDFATHER" and gives "Contact", as does an empty text.
XString DataAccessBase::RelationToContactType(XString relation)
{
    // "'S" goes before the apostrophe itself, and "STEP" after the blanks and
    // hyphens that may part it from the word.
    XString word = relation.ToUpper();
    word.RemoveAll("'S");
    // The three ranges are the ASCII characters around the letters: blank to "@", "[" to the grave
    // accent, and "{" to "~". Digits go with the first range.
    word.RemoveRange(32, 64);
    word.RemoveRange(91, 96);
    word.RemoveRange(123, 126);
    word.RemoveAll("STEP");
    // The search compares entries, so the word is wrapped in one; its empty kind is not read.
    const LUTEntry probe(word, "");
    const auto* found = static_cast<const LUTEntry*>(relationMap->BinarySearch(&probe));
    return found != nullptr ? found->value : XString("Contact");
}

XString DataAccessBase::ComposePhone(const XString& first, const XString& second, const XString& third,
                                     const XString& extension)
{
    return ComposePhoneNumber(first, second, third, extension, "");
}

bool DataAccessBase::IsStudentIncluded(const XString&)
{
    return true;
}

void DataAccessBase::ClearExportFields() {}

void DataAccessBase::ExportAllCachedAttendance()
{
    ExportCachedAttendance(false);
}

DataAccessField* DataAccessBase::AddExportField(DataAccessTable* table, const XString& fieldName, Required required,
                                                ValueFormatter formatter, const char* columnName,
                                                const char* customName, const char* customTitle,
                                                const char* customKind, const char* customFormat, int command)
{
    DataAccessField* field = nullptr;
    // The field joins the plan before anything else is added, so a refused one leaves no binding
    // or header column that would shift the later columns.
    if (table != nullptr) {
        field = AddField(table, fieldName, required == Required::Yes);
        if (field == nullptr) {
            return nullptr;
        }
    }
    AddFieldBinding(field, fieldName, formatter, command);
    AddHeaderField(columnName, customName, customTitle, customKind, customFormat);
    return field;
}

DataAccessField* DataAccessBase::AddExportFieldToList(SISExpCustomFieldList* list, DataAccessTable* table,
                                                      const XString& fieldName, Required required,
                                                      ValueFormatter formatter, const char* columnName,
                                                      const char* customName, const char* customTitle,
                                                      const char* customKind, const char* customFormat)
{
    // Stays null without a table; the binding is still made, and its formatter then runs with no
    // field to read.
    DataAccessField* field = nullptr;
    if (table != nullptr) {
        field = AddField(table, fieldName, required == Required::Yes);
        if (field == nullptr) {
            return nullptr;
        }
    }
    AddFieldBinding(field, fieldName, formatter, 0);
    // Checked after the binding is added, so a null list leaves out only the header column and the
    // custom field.
    if (list == nullptr) {
        return field;
    }
    // A missing column name adds no column, not a blank one.
    if (columnName != nullptr) {
        list->header.AddField(columnName);
    }
    if (customName != nullptr) {
        list->Add(customName, customTitle, customKind, customFormat, list->commentFields ? 1 : 0);
    }
    return field;
}

XString DataAccessBase::CurrentTableTitle()
{
    return currentTitle_;
}

bool DataAccessBase::OpenTable(bool run)
{
    const XString title = CurrentTableTitle();
    Log(8, XString("Opening ") + title + " table/query.", "DataAccessBase::OpenTable");
    if (!run) {
        Log(7, XString("Open table ") + title + " failed, skipping.", "");
        return false;
    }
    // Built only on failure, since it composes the query text again for the message.
    const auto failure = [this](const XString& why) {
        return XString("Failed with error [") + why + "] while parsing query: " + BuildQuery();
    };
    // Anything but 0 means not open.
    int code = 1;
    try {
        // The handlers below cover the reconnects between attempts as well as the query itself.
        code = RunAttempts([this] { return RunBuiltQuery(); });
        if (code == 0) {
            Log(8, "Ran query", "");
            // Counting would read the whole result ahead of its reader.
            const int count = KnownRecordCount();
            if (count >= 0) {
                Log(8, XString("Record count: ") + XString(static_cast<std::int32_t>(count)), "");
            }
            Log(8, XString("Opened ") + title + " table/query.", "");
            return true;
        }
    } catch (const XRunFault& e) {
        // Passed on as it is: the run fails on it instead of skipping.
        Log(2, failure(e.what()), "");
        throw;
    } catch (const XSourceRefused& e) {
        // The one failure a guard may skip keeps its kind.
        const XString message = failure(e.what());
        Log(2, message, "");
        throw XSourceRefused(message.CStr());
    } catch (const std::exception& e) {
        // Anything else (a failed allocation too) fails the run, even in a
        // guarded step: it says nothing of a table the school lacks.
        LogAndThrow(2, failure(e.what()), "");
    }
    // The table was not read: written or looked up as empty, it would tell
    // the host that the school has none of it.
    ThrowUnread(code);
}

// With a RetryCount of 2, a first lost attempt leads to one reconnect and a second attempt, whose
// code is returned whatever it is. A RetryCount of 0 or 1 gives a single attempt and no reconnect.
int DataAccessBase::RunAttempts(const std::function<int()>& attempt)
{
    // At least once: a table that was never asked for was not read. A
    // reconnect is made only for an attempt that follows it.
    int code = attempt();
    for (int tried = 1; code != 0 && tried < RetryCount; ++tried) {
        ReconnectAfterLoss(lostConnectionReason_);
        code = attempt();
    }
    return code;
}

void DataAccessBase::ReconnectAfterLoss(const XString& reason)
{
    Log(7, "Connecting to the data source again.", "DataAccessBase::ReconnectAfterLoss");
    try {
        Reconnect();
    } catch (const XException& e) {
        // The text continues the sentence begun in ThrowNotRead. A reason "X" gives "was lost
        // while reading T: X, and could not be made again: Y"; without a reason the colon and
        // comma go too.
        const XString lost = reason.Length() != 0 ? XString(": ") + reason + "," : XString();
        ThrowConnectionLost(lost + " and could not be made again: " + e.what());
    }
}

void DataAccessBase::ThrowUnread(int code)
{
    // A time-out changes only the wording; it is still thrown as a lost connection.
    ThrowNotRead(code == kQueryTimedOut ? "The data source did not answer in time"
                                        : "The connection to the data source was lost",
                 XString(": ") + lostConnectionReason_, true);
}

void DataAccessBase::ThrowConnectionLost(const XString& why)
{
    ThrowNotRead("The connection to the data source was lost", why, true);
}

void DataAccessBase::ThrowReadError(const XString& why)
{
    ThrowNotRead("The data source failed", why, false);
}

void DataAccessBase::ThrowNotRead(const char* what, const XString& why, bool connectionLost)
{
    XString message(what);
    const XString title = CurrentTableTitle();
    // Outside a table there is no title, and the message goes on directly with the reason.
    if (title.Length() != 0) {
        message += XString(" while reading ") + title;
    }
    message += why;
    Log(2, message, "");
    if (connectionLost) {
        throw XConnectionLost(message.CStr());
    }
    throw XReadError(message.CStr());
}

// Also empties the bindings and the plan, so the next table's declarations start from nothing
// instead of adding to this table's columns.
void DataAccessBase::EndTable()
{
    CloseQuery();
    DeleteFieldBindings(&columns_);
    ClearQuery();
    ClearExportFields();
    FinishTable();
}

DataAccessField* DataAccessBase::CurrentField() const
{
    // Null has two meanings here: no binding is being written, or the binding has no field.
    // HasCurrentField tells them apart.
    return currentColumn_ != nullptr ? currentColumn_->field : nullptr;
}
