// ExpEngine: proving that the data source can be reached and holds the
// school table, and settling the database type and the table prefix.
#include "engine/ExpEngine.h"

#include "utility/XException.h"

namespace {

const char kValidateDB[] = "ExpEngine::ValidateDBConnection";
// TryConnect tries these front to back, and the first one that validates stays in databaseType, so
// the order decides which type wins when several would work.
const int kOracleTypes[] = {11, 12, 13, 13};

const char* PrefixSuffix(bool withPrefix)
{
    return withPrefix ? " with prefix." : " without prefix.";
}

}  // namespace

// Walks the text once: a first character, further name characters, then at most one dot, which
// must come last. "dbo." stops at index 3, steps over the dot to 4 and passes because 4 is its
// length; "a.b" steps over the dot, stands on "b" and is refused.
bool ExpEngine::IsValidDbPrefix(const XString& prefix)
{
    // Empty, or one name with an optional dot for a schema: nothing else can
    // reach the FROM clauses and the probes.
    const char* p = prefix.CStr();
    if (*p == '\0') {
        return true;
    }
    if (!IsSqlNameStart(*p)) {
        return false;
    }
    for (++p; *p != '\0' && IsSqlNamePart(*p); ++p) {
    }
    if (*p == '.') {
        ++p;
    }
    // Comparing the distance walked with Length() refuses a name followed by an embedded NUL and
    // more text: for "ab", NUL, "c" the walk ends at 2 while the length is 4.
    return *p == '\0' && p - prefix.CStr() == prefix.Length();
}

bool ExpEngine::ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                                     const XString& schoolNumber, const XString& prefix)
{
    Log(7, "Validating School Number...", "ExpEngine::ValidateSchoolNumber");
    if (ValidateConnection(dsn, user, password, schoolNumber, prefix)) {
        return true;
    }
    Log(4, "Validate School Number Failed...", "ExpEngine::ValidateSchoolNumber");
    return false;
}

// Makes one pass over the database types with the prefix and, if none validates, a second without
// it, so at most eight attempts. An empty prefix is accepted and still goes through both passes.
bool ExpEngine::ValidateConnection(const XString& dsn, const XString& user, const XString& password,
                                   const XString& schoolNumber, const XString& prefix)
{
    const char* method = "ExpEngine::ValidateConnection";
    // KeepValidationFailure writes only into an empty reason, so one left from an earlier call
    // would hide the reason of this one.
    validationFailure_ = XString();
    if (!IsValidDbPrefix(prefix)) {
        KeepValidationFailure(XString("The database prefix ") + prefix.DoubleQuoted() +
                              " was refused: it must start with a letter or '_', hold only letters, digits, '_', "
                              "'$' and '#', and may end in one '.'.");
        Log(3, validationFailure_, method);
        return false;
    }
    try {
        Log(7, "Validating Connection with db prefix...", method);
        bool valid = TryConnect(prefix, true, dsn, user, password, schoolNumber);
        if (!valid) {
            Log(7, "Validating Connection without db prefix...", method);
            valid = TryConnect(XString(), false, dsn, user, password, schoolNumber);
        }
        // The pass with the prefix may have stored a reason before the pass without it succeeded;
        // a successful call must not leave one behind.
        if (valid) {
            validationFailure_ = XString();
        }
        return valid;
    } catch (const XRunFault& e) {
        // A connection that went away, or a read that failed, says nothing
        // about the type of database or the prefix: another one tried now
        // would read with other SQL or other tables. The connection failed,
        // and that is why, whatever an earlier attempt said.
        validationFailure_ = XString(e.what());
        Log(3, XString("Validate Connection Failed: ") + e.what(), method);
        return false;
    }
}

// On true, the prefix, databaseType and usePrefix together describe the combination that worked.
// On false, databaseType holds the last type tried and usePrefix is unchanged.
bool ExpEngine::TryConnect(const XString& prefix, bool withPrefix, const XString& dsn, const XString& user,
                           const XString& password, const XString& schoolNumber)
{
    SetDbPrefix(prefix);
    for (int type : kOracleTypes) {
        // Set before the attempt because ValidateDBConnection is not given the type: it works from
        // the engine's current settings, as it does for the prefix set above.
        databaseType = type;
        if (ValidateDBConnection(dsn, user, password, schoolNumber, withPrefix)) {
            usePrefix = withPrefix;
            return true;
        }
    }
    return false;
}

// Connects twice, first to look for the table in the catalogue and then to read it with a real
// SELECT. On true the second connection is left open. False means that another type or prefix may
// still work, so TryConnect goes on.
bool ExpEngine::ValidateDBConnection(const XString& dsn, const XString& user, const XString& password,
                                     const XString& schoolNumber, bool withPrefix)
{
    const XString table = QualifyTableName("SCH_BASE", withPrefix);
    try {
        // An earlier attempt that ended in the XException handler may have left its connection
        // open, since that handler does not disconnect.
        Disconnect();
        Log(7, XString("Trying ") + DatabaseTypeName() + ", Table: " + table + PrefixSuffix(withPrefix), kValidateDB);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        const bool exists = DoTableExists(CatalogueName(table));
        Disconnect();
        if (!exists) {
            // A catalogue that could not be read says why.
            const XString text = WithProbeFailure(
                "ValidateDBConnection Failed: Connection possibly successful but SCH_BASE Table Doesn't Exist");
            KeepValidationFailure(text);
            Log(7, text, kValidateDB);
            return false;
        }
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        XString sql = XString("SELECT SCHOOL FROM ") + table;
        // An empty school number leaves out the WHERE clause, so the SELECT then covers the whole
        // table.
        if (schoolNumber.Length() != 0) {
            sql += XString(" WHERE SCHOOL = ") + schoolNumber.SingleQuoted();
        }
        sql += " ;";
        if (const int code = RunAttempts([this, &sql] { return RunQuery(sql); })) {
            Log(7, "Validate Connection Failed: Unable to access the SCH_BASE table.", kValidateDB);
            ThrowUnread(code);
        }
        Log(5, XString("Validate Connection Successful, using ") + DatabaseTypeName() + PrefixSuffix(withPrefix),
            kValidateDB);
        return true;
    } catch (const XRunFault&) {
        // Passed on to ValidateConnection, which ends the search; returning false here would make
        // TryConnect move on to the next type.
        throw;
    } catch (const XException& e) {
        KeepValidationFailure(e);
        Log(3, XString("Validate Connection Failed: ") + e.what(), kValidateDB);
        return false;
    }
}

// The first reason wins: if type 11 fails and then type 12, the text for 11 is kept.
// ValidateConnection bypasses this for an XRunFault by assigning validationFailure_ directly.
void ExpEngine::KeepValidationFailure(const XString& reason)
{
    if (validationFailure_.Length() == 0) {
        validationFailure_ = reason;
    }
}

void ExpEngine::KeepValidationFailure(const XException& failure)
{
    KeepValidationFailure(ReasonOf(failure));
}

XString ExpEngine::ReasonOf(const XException& failure)
{
    // Detail() may be null, and what() then stands in for it.
    return XString(failure.Detail() != nullptr ? failure.Detail() : failure.what());
}
