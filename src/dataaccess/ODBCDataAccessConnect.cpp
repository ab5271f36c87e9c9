// ODBCDataAccess: the database types, the ADO connection string of each,
// connecting and disconnecting. A connection string never reaches a log line
// or a message unmasked (ODBCDataAccessMask.cpp).

#include "dataaccess/ODBCDataAccess.h"

#include <cstring>
#include <string>

#include "platform/ado/Connection.h"

namespace {

constexpr int kDBaseXBase = 2;

const char* const kTypeNames[] = {
    "",
    "dBase IV (ODBC)",
    "dBase IV (XBase)",
    "FoxPro (ODBC)",
    "FoxPro (DBF)",
    "MSSQL",
    "MySQL",
    "SQLite",
    "DB2",
    "Access",
    "Postgres",
    "Oracle (ODBC)",
    "Oracle (OLE)",
    "Oracle Microsoft OLE (MSDAORA)",
    "Sybase (OLE)",
    "Sybase ODBC",
    "Progress",
    "Mimer",
    "Informix",
    "Top Speed",
    "Lotus Notes",
    "CA-Datacom",
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One value of an ADO connection string. A value holding ';', a quote or a
// brace is written in double quotes with inner double quotes doubled, so no
// value given at run time can end its pair and add or change a key; so is
// one with blanks at its ends, which would otherwise be trimmed away.
XString AdoValue(const char* value)
{
    const std::size_t n = value == nullptr ? 0 : std::strlen(value);
    if (n == 0 || (std::strpbrk(value, ";\"'{}") == nullptr && !IsBlank(value[0]) &&
                   !IsBlank(value[n - 1]))) {
        return XString(value);
    }
    std::string quoted = "\"";
    for (const char* p = value; *p != '\0'; ++p) {
        quoted += *p;
        if (*p == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return XString(quoted.c_str());
}

XString AdoValue(const XString& value)
{
    return AdoValue(value.CStr());
}

// "[key + value]": written only for a given (non-null) value.
void AppendGiven(XString& text, const char* key, const char* value)
{
    if (value != nullptr) {
        text += key;
        text += AdoValue(value);
    }
}

// The user and password pairs, each written only when given.
void AppendCredentials(XString& text, const char* userKey, const char* user,
                       const char* passwordKey, const char* password)
{
    AppendGiven(text, userKey, user);
    AppendGiven(text, passwordKey, password);
}

// Written only for a non-empty value.
void AppendNotEmpty(XString& text, const char* key, const char* value)
{
    if (value != nullptr && *value != '\0') {
        text += key;
        text += AdoValue(value);
    }
}

// The pairs of "Data Source=" onward shared by the three Oracle types.
XString OracleTail(const XString& dataSource, const char* user, const char* password)
{
    XString text = AdoValue(dataSource);
    AppendCredentials(text, ";User ID=", user, ";Password=", password);
    text += ";Persist Security Info=True;";
    return text;
}

}  // namespace

const char* ODBCDataAccess::DatabaseTypeName() const
{
    if (databaseType < 1 || databaseType > 21) {
        return "";
    }
    return kTypeNames[databaseType];
}

XString ODBCDataAccess::BuildConnectionString(const XString& dataSource, const char* user,
                                              const char* password)
{
    Log(8, XString("Build Connection String for: ") + DatabaseTypeName(), XString());
    XString text;
    switch (databaseType) {
    case 0:
        LogAndThrow(8, "Can't build connection string for unknown database type.", XString());
    case 1:
        text = XString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + AdoValue(GetDSN()) +
               ";Extended Properties=dBASE IV;";
        break;
    case 2:
        Log(8, DatabaseTypeName(), XString());
        text = dataSource;
        break;
    case 3:
        text = XString("Persist Security Info=False;Data Source=") + AdoValue(dataSource) +
               ";Collating Sequence=machine";
        AppendCredentials(text, ";User ID=", user, ";Password=", password);
        text += ";";
        break;
    case 4:
        Log(8, "Build Connection String: Fox Pro DBF Driver", XString());
        text = XString("Provider=VFPOLEDB.1;Data Source=") + AdoValue(dataSource) +
               ";Collating Sequence=MACHINE";
        break;
    case 5: {
        // The data source is "server;database"; the ';' is the designed
        // separator, so only the two parts are quoted.
        const int split = dataSource.Find();
        XString server = dataSource.Left(split);
        XString database = split < dataSource.Length() ? dataSource.Mid(split + 1) : XString();
        database.Trim();
        text = XString("Provider=MSDASQL;Persist Security Info=False;Data Source=") +
               AdoValue(server);
        AppendNotEmpty(text, ";Database=", database.CStr());
        if (user != nullptr && *user != '\0') {
            AppendNotEmpty(text, ";User ID=", user);
            AppendNotEmpty(text, ";Password=", password);
            text += ";";
        } else {
            text += ";Trusted_Connection=yes;";
        }
        break;
    }
    case 6:
        text = XString("Data Source=") + AdoValue(dataSource) + ";User Id=" + AdoValue(user) +
               ";Password=" + AdoValue(password) + ";";
        break;
    case 7:
        text = XString("Database=") + AdoValue(dataSource);
        break;
    case 8:
        // The system named only the provider; the pairs follow the other
        // OLE DB providers' form.
        text = XString("Provider=DB2OLEDB;Data Source=") + AdoValue(dataSource);
        AppendCredentials(text, ";User ID=", user, ";Password=", password);
        text += ";";
        break;
    case 9:
        text = XString("Persist Security Info=False;Data Source=") + AdoValue(dataSource);
        AppendCredentials(text, ";User ID=", user, ";Password=", password);
        break;
    case 10:
    case 16:
    case 19:
        text = XString("DSN=") + AdoValue(dataSource);
        AppendCredentials(text, ";UID=", user, ";PWD=", password);
        break;
    case 11:
        text = XString("Data Source=") + OracleTail(dataSource, user, password);
        break;
    case 12:
        text = XString("Provider=OraOLEDB.Oracle;Data Source=") +
               OracleTail(dataSource, user, password);
        break;
    case 13:
        text = XString("Provider=MSDAORA;Data Source=") + OracleTail(dataSource, user, password);
        break;
    case 14:
        text = XString("Provider=Sybase ASE OLE DB Provider;Data source=") + AdoValue(dataSource);
        AppendCredentials(text, ";User Id=", user, ";Password=", password);
        text += ";";
        break;
    case 15:
        text = XString("DSN=") + AdoValue(dataSource);
        AppendCredentials(text, ";UID=", user, ";PWD=", password);
        text += ";";
        break;
    case 18:
        text = XString("DSN=") + AdoValue(dataSource);
        AppendNotEmpty(text, ";UID=", user);
        AppendNotEmpty(text, ";PWD=", password);
        text += ";ISOLATIONLEVEL=1;";
        break;
    case 20:
    case 21:
        text = XString("DSN=") + AdoValue(dataSource) + ";Uid=" + AdoValue(user) +
               ";Pwd=" + AdoValue(password) + ";";
        break;
    default:
        LogAndThrow(8, "Database type not yet defined for BuildConnectionString, please define.",
                    XString());
    }
    return text;
}

void ODBCDataAccess::Connect(const XString& text)
{
    if (IsConnected()) {
        Disconnect();
    }
    if (databaseType == kDBaseXBase) {
        Log(7, "Connect - Could not connect need to define USE_XBASE", XString());
        return;
    }
    connectionString = text;
    // What the catalogue answered belongs to the connection it was read on.
    tableColumns_.clear();
    if ((flags & 0x20) != 0) {
        connection->SetMode(ado::adModeShareExclusive);
        Log(8, "Open in Exclusive Access Mode.", XString());
    } else {
        connection->SetMode(ado::adModeRead);
        Log(8, "Open in Read Only Access Mode.", XString());
    }
    connection->SetConnectionTimeout(ConnectionTimeout);
    connection->SetCommandTimeout(CommandTimeout);
    try {
        connection->Open(text.CStr());
    } catch (const ado::ComError& error) {
        FormatComError(connection.get(), error);
        Log(8, "Failed to connect to data source with connection string.", XString());
        XString masked = text;
        MaskPasswords(masked);
        // The driver's reason follows the system's text and is kept apart
        // as the detail, for the places that show only why.
        const XString reason = DriverReason(error);
        const XString message =
            XString("Failed to connect to data source with connection string: ") + masked + " " + reason;
        throw XException(message.CStr(), 0, reason.CStr());
    }
    Log(8, "Connected to data source.", XString());
}

bool ODBCDataAccess::IsConnected()
{
    return connection->State() == ado::adStateOpen;
}

void ODBCDataAccess::Disconnect()
{
    if (databaseType == kDBaseXBase) {
        Log(7, "Disconnect: Xbase not defined!", XString());
        return;
    }
    try {
        if (connection->State() == ado::adStateOpen) {
            connection->Close();
        }
    } catch (const ado::ComError& error) {
        throw MakeComException(connection.get(), error);
    }
}

void ODBCDataAccess::Reconnect()
{
    Connect(connectionString);
}
