/*
 * Tests ODBCDataAccess from its error texts up to real queries. The first group needs no database:
 * it covers the classification of driver messages, the text made from a COM error, and the answers
 * for an XBase source or a null field. The later fixtures open a fresh connection for each test
 * and run against each test driver, first connecting and finishing an export, then building,
 * running and walking queries. JobLog records what the object logs, since many rules concern log
 * lines, including that passwords stay out of them.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include "JobLog.h"
#include "OdbcTestDatabase.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// ODBC learns where its ini files are at its first call in the process:
// point it at the test databases' files before any test makes a handle.
class OdbcIniFirst : public ::testing::Environment {
public:
    // Called for its effect on the process, so the answer is dropped. googletest runs this before
    // the first test of the program.
    void SetUp() override { TestDatabaseUnavailable(TestDriver::kSqlite); }
};

// The initialiser does the registration before main starts, and the variable exists just to carry
// it. googletest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kOdbcIniFirst =
    ::testing::AddGlobalTestEnvironment(new OdbcIniFirst);

// compare looks at no more characters than the text has, so a text shorter than the prefix gives
// false instead of an error.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// --- Without a database -----------------------------------------------------

struct OracleCase {
    const char* name;
    const char* text;
    int code;
};

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class ClassifyOracleError : public ::testing::TestWithParam<OracleCase> {};

TEST_P(ClassifyOracleError, FindsTheConnectionLossCodes)
{
    EXPECT_EQ(GetParam().code, ODBCDataAccess::ClassifyOracleError(GetParam().text));
}

// Three results are possible here: 1629 for a lost connection, 12170 for a connect time-out and 1
// for anything else, the empty text included. A loss wins wherever it stands in the text, so
// "ORA-12170 then ORA-03113" gives 1629. Digits without their "ORA-" prefix do not count. Other
// drivers are recognised by the SQLSTATE in square brackets, such as [08S01].
const OracleCase kOracleCases[] = {
    {"EndOfFileOnChannel", "Error number: 3113\t[HY000] ORA-03113: end-of-file", 1629},
    {"ConnectionLost", "x ORA-03135: connection lost contact", 1629},
    {"TimeOut", "ORA-12170: TNS:Connect timeout occurred", 12170},
    {"LossWinsOverTimeOut", "ORA-12170 then ORA-03113", 1629},
    {"OtherOracleError", "ORA-00942: table or view does not exist", 1},
    {"CodeWithoutPrefix", "03113", 1},
    {"CommunicationLinkFailure", "Error number: 1a\t[08S01] server closed the connection unexpectedly", 1629},
    {"ConnectionNotOpen", "Error number: 0\t[08003] Connection not open", 1629},
    {"SessionEndedByServer", "Error number: 23\t[57P01] FATAL: terminating connection due to administrator command",
     1629},
    {"OtherSqlState", "Error number: 1\t[42P01] ERROR: relation \"x\" does not exist", 1},
    {"Empty", "", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClassifyOracleError, ::testing::ValuesIn(kOracleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no driver records to add, the text holds just the code, its meaning, the source and the
// description. Formatting also logs the text at level 8.
TEST(ComErrorText, WithoutDriverRecordsIsTheComPartOnly)
{
    ODBCDataAccess db(0);
    JobLog log(db);
    const ado::ComError error = ado::ComError::Layer(ado::kHrObjectClosed, "Probe");
    const std::string text = ToStd(db.FormatComError(db.connection.get(), error));
    EXPECT_TRUE(StartsWith(text, "COM Error Code = 800a0e78, Code Meaning = ")) << text;
    EXPECT_NE(std::string::npos, text.find("\r\nSource = Probe, Description = ")) << text;
    EXPECT_TRUE(log.Has(8, text));
    // A null connection is allowed and gives the same text as one without records. The exception's
    // code is 0, so the COM code can be found in its text alone.
    const XException thrown = db.MakeComException(nullptr, error);
    EXPECT_EQ(text, thrown.what());
    EXPECT_EQ(0, thrown.Code());
}

TEST(XBaseDataAccess, RecordSetOperationsDoNothing)
{
    ODBCDataAccess db(0);
    // Selects the XBase kind of source. From here on the calls must answer without a record set or
    // connection.
    db.databaseType = 2;
    ODBCTable table("T", "T", "");
    ODBCField field(&table, "F", 0);
    JobLog log(db);
    // Reports success although nothing ran; the null record set checked next is the sign of that.
    EXPECT_EQ(0, db.RunQuery("SELECT F FROM T"));
    EXPECT_EQ(nullptr, db.recordset);
    EXPECT_EQ(0, db.GetRecordCount());
    EXPECT_EQ(0, db.GetFieldCount());
    EXPECT_EQ("", ToStd(db.GetFieldName(0)));
    EXPECT_FALSE(db.GetFirstRecord());
    EXPECT_FALSE(db.GetNextRecord());
    EXPECT_FALSE(db.GetLastRecord());
    EXPECT_EQ("0", ToStd(db.GetFieldBoolText(&field)));
    // False although no value can be read, whereas a null field pointer gives true in the next
    // test.
    EXPECT_FALSE(db.IsFieldNull(&field));
    EXPECT_EQ(XDate(), db.GetFieldDate(&field));
    EXPECT_EQ(0, db.GetFieldByteArray(&field).length);
    // Connect logs a line and returns here instead of throwing, so a caller has to ask
    // IsConnected.
    db.Connect("DSN=x");
    EXPECT_TRUE(log.Has(7, "Connect - Could not connect need to define USE_XBASE"));
    EXPECT_FALSE(db.IsConnected());
}

// The object was never connected, so these answers must come before a record set is touched.
// GetFieldBoolText gives an empty text here, while a field whose value is NULL gives "0".
TEST(NullFieldReaders, GiveTheirNullResults)
{
    ODBCDataAccess db(0);
    EXPECT_EQ("", ToStd(db.GetFieldRaw(nullptr)));
    EXPECT_EQ("", ToStd(db.GetFieldBoolText(nullptr)));
    EXPECT_TRUE(db.IsFieldNull(nullptr));
    EXPECT_EQ(XDate(), db.GetFieldDateOrNone(nullptr));
    EXPECT_TRUE(db.GetFieldDateTime(nullptr).date.IsNull());
    EXPECT_EQ(XTime(), db.GetFieldTime(nullptr));
    EXPECT_EQ(0, db.GetFieldInt(nullptr));
    EXPECT_EQ(0.0, db.GetFieldDouble(nullptr));
    EXPECT_FALSE(db.GetFieldBool(nullptr));
}

// --- Connecting ---------------------------------------------------------------

class OdbcConnect : public ::testing::TestWithParam<TestDriver> {
protected:
    // The tests disconnect and reconnect, so each one gets a connection of its own instead of a
    // shared one.
    void SetUp() override { connected = Connected(GetParam()); }

    // Connects a second object with the string; the exception's message.
    // The message of the refusal; its detail, the driver's reason alone,
    // goes to reason when given.
    std::string FailedConnect(const XString& text, std::string* reason = nullptr)
    {
        try {
            other.Connect(text);
        } catch (const XException& e) {
            // A missing detail becomes a visible text, so a comparison fails with a clear message
            // instead of building a string from a null pointer.
            if (reason != nullptr) {
                *reason = e.Detail() != nullptr ? e.Detail() : "<no detail>";
            }
            return e.what();
        }
        // FAIL cannot be used here because it returns without a value, and this function returns a
        // string.
        ADD_FAILURE() << "connected";
        return std::string();
    }

    std::unique_ptr<ConnectedDataAccess> connected;
    ODBCDataAccess other{0};
};

TEST_P(OdbcConnect, ConnectsAgainAfterClosingTheOldConnection)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    EXPECT_TRUE(db.IsConnected());
    JobLog log(db);
    // Connects while already connected, and passes the object's own member as the argument, so
    // Connect has to cope with its parameter being the string it keeps.
    db.Connect(db.connectionString);
    EXPECT_TRUE(db.IsConnected());
    EXPECT_TRUE(log.Has(8, "Open in Read Only Access Mode."));
    EXPECT_TRUE(log.Has(8, "Connected to data source."));
    db.Disconnect();
    EXPECT_FALSE(db.IsConnected());
    // A second Disconnect must do no harm, and Reconnect, which takes no string, must still find
    // the one that was kept.
    db.Disconnect();
    db.Reconnect();
    EXPECT_TRUE(db.IsConnected());
    // The complete connection string must not reach the log at any level.
    EXPECT_FALSE(log.Mentions(ToStd(db.connectionString)));
}

TEST_P(OdbcConnect, WrongDsnFailsWithTheMaskedString)
{
    if (!connected) {
        return;
    }
    other.databaseType = 11;
    // The password contains a semicolon, the character that separates the parts of the string.
    // Masking that stopped at the first semicolon would let the rest of the password through.
    const XString text = other.BuildConnectionString("korvadel_no_such_dsn", "usr", "s3cr#t;x");
    JobLog log(other);
    std::string reason;
    // The message is a fixed opening, the masked string and the driver's reason, in that order.
    // Detail carries the reason alone, for callers that want no connection string.
    EXPECT_EQ("Failed to connect to data source with connection string: Data "
              "Source=korvadel_no_such_dsn;User ID=usr;Password=********;Persist Security "
              "Info=True; [IM002] [unixODBC][Driver Manager]Data source name not found and no default driver specified",
              FailedConnect(text, &reason));
    EXPECT_EQ("[IM002] [unixODBC][Driver Manager]Data source name not found and no default driver specified", reason);
    EXPECT_TRUE(log.Has(8, "Failed to connect to data source with connection string."));
    EXPECT_TRUE(log.Mentions("COM Error Code = "));
    EXPECT_FALSE(log.Mentions("s3cr#t"));
    EXPECT_FALSE(other.IsConnected());
    // The object keeps the real, unmasked string even though the attempt failed; masking applies
    // to the message and the log.
    EXPECT_EQ(text, other.connectionString);
}

// The data source name is known here, unlike in the test before, so the refusal comes from the
// driver itself and its wording differs between the two databases.
TEST_P(OdbcConnect, ServerThatIsDownFails)
{
    if (!connected) {
        return;
    }
    other.databaseType = 11;
    std::string reason;
    const std::string message = FailedConnect(
        other.BuildConnectionString(UnreachableDsn(GetParam()).c_str(), "usr", "pw"), &reason);
    EXPECT_TRUE(StartsWith(message, "Failed to connect to data source with connection string: "))
        << message;
    EXPECT_NE(std::string::npos, message.find("Password=********;")) << message;
    // Ties the two outputs together: the reason returned on its own must follow the masked string
    // directly in the message.
    EXPECT_NE(std::string::npos, message.find("Persist Security Info=True; " + reason)) << message;
    // The driver's own words, without the line break that ends them.
    EXPECT_EQ(GetParam() == TestDriver::kSqlite
                  ? "[HY000] [unixODBC][SQLite]connect failed"
                  : "[08001] [unixODBC]connection to server at \"" + TestPostgresHost() +
                        "\", port 1 failed: Connection refused\n\tIs the server running on that host and accepting "
                        "TCP/IP connections?",
              reason);
    EXPECT_FALSE(other.IsConnected());
}

// SQLite has no users: a wrong password still connects there.
TEST_P(OdbcConnect, WrongPasswordFailsWhereTheServerChecksIt)
{
    if (!connected) {
        return;
    }
    other.databaseType = 11;
    const XString text = connected->ConnectionString("wrong-pw");
    if (GetParam() == TestDriver::kSqlite) {
        other.Connect(text);
        EXPECT_TRUE(other.IsConnected());
        return;
    }
    JobLog log(other);
    std::string reason;
    const std::string message = FailedConnect(text, &reason);
    EXPECT_NE(std::string::npos, message.find("Password=********;")) << message;
    // Looks for a part of the reason, because the full text also depends on the server.
    EXPECT_NE(std::string::npos, reason.find("password authentication failed")) << reason;
    EXPECT_FALSE(log.Mentions("wrong-pw"));
    EXPECT_FALSE(other.IsConnected());
}

// Runs the end of an export twice on one object, first with keepConnected set and then without.
// The first run must leave the connection open and still save the configuration; the second must
// close it.
TEST_P(OdbcConnect, FinishExportDisconnectsUnlessToldToStay)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    ScopedTempDir output;
    // Sends the output to a temporary folder before the first FinishExport call.
    ASSERT_TRUE(db.SetTDEFolder(QString::fromStdString(output.Path())));
    std::vector<std::string> progress;
    // Collects from both calls, so the list checked at the end holds the pair "bridge_complete"
    // and "end_progress" twice.
    QObject::connect(&db, &TaskBase::writeProgress,
                     [&](const QString& type, int) { progress.push_back(type.toStdString()); });

    db.keepConnected = true;
    JobLog staying(db);
    db.FinishExport();
    EXPECT_TRUE(db.IsConnected());
    EXPECT_FALSE(staying.Has(8, "Disconnecting"));
    EXPECT_TRUE(staying.Has(8, "Saving Bridge Config"));

    db.keepConnected = false;
    // A second recorder starts empty, so the lines of the first call do not mix with those of the
    // second.
    JobLog leaving(db);
    db.FinishExport();
    EXPECT_FALSE(db.IsConnected());
    std::vector<std::string> mine;
    // Keeps just the lines listed here, in the order they were logged. The comparison below then
    // checks their order and number without breaking when other lines come between them.
    for (const JobLog::Line& line : leaving.lines) {
        for (const char* text : {"Finished Extraction", "Finishing Import", "Disconnecting",
                                 "Saving Bridge Config", "Clearing Run Data", "Export complete.",
                                 "End Extract Log", "Extract Log Ended"}) {
            if (line.message == text) {
                mine.push_back(text);
            }
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Finished Extraction", "Finishing Import", "Disconnecting",
                                        "Saving Bridge Config", "Clearing Run Data",
                                        "Export complete.", "End Extract Log", "Extract Log Ended"}),
              mine);
    EXPECT_EQ((std::vector<std::string>{"bridge_complete", "end_progress", "bridge_complete",
                                        "end_progress"}),
              progress);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcConnect, ::testing::ValuesIn(kDrivers), DriverName);

// --- Queries and record sets --------------------------------------------------

class OdbcRecordSet : public ::testing::TestWithParam<TestDriver> {
protected:
    // Probing is on for the whole fixture; a test that needs an unknown table in its plan has to
    // clear the flags itself.
    void SetUp() override { connected = Connected(GetParam(), ODBCDataAccess::kProbeBeforeAdding); }

    std::unique_ptr<ConnectedDataAccess> connected;
    ODBCTable samples{"VALUE_SAMPLES", "VALUE_SAMPLES", ""};
    // Position 0 fits because the queries read through this field select ID first.
    ODBCField id{&samples, "ID", 0};
};

// The worked school list, declared with probing on, run in both styles.
TEST_P(OdbcRecordSet, WorkedSchoolListRunsInBothStyles)
{
    if (!connected) {
        return;
    }
    connected->database->RunScript(
        "CREATE TABLE SCH_BASE (PK_ID INTEGER, SCHOOL VARCHAR(10), NAME VARCHAR(40), ACTIVE "
        "VARCHAR(1));"
        "CREATE TABLE STU_SCHOOL (FK_SCHOOL INTEGER);"
        "INSERT INTO SCH_BASE VALUES (1, 'A', 'North', 'Y');"
        "INSERT INTO SCH_BASE VALUES (2, 'B', 'South', 'N');"
        "INSERT INTO SCH_BASE VALUES (3, 'C', 'East', 'Y');"
        "INSERT INTO STU_SCHOOL VALUES (1); INSERT INTO STU_SCHOOL VALUES (1);"
        "INSERT INTO STU_SCHOOL VALUES (2); INSERT INTO STU_SCHOOL VALUES (3);");
    ODBCDataAccess& db = *connected->db;
    db.useDistinct = true;
    // CloseQuery empties the plan at the end of a round, so tables, fields and conditions are
    // declared anew for the other style. The pointers of one round must not be used in the next.
    for (bool joinStyle : {true, false}) {
        db.useAnsiJoins = joinStyle;
        auto* school = static_cast<ODBCTable*>(db.AddTable("SCH_BASE", "SCH_BASE", "schoolBase", true));
        auto* stuSchool = static_cast<ODBCTable*>(db.AddTable("STU_SCHOOL", "STU_SCHOOL", "stuSchool", true));
        ODBCField* fkSchool = db.AddQueryField(stuSchool, "FK_SCHOOL", true);
        ODBCField* pkId = db.AddQueryField(school, "PK_ID", true);
        ODBCField* code = db.AddQueryField(school, "SCHOOL", true);
        ODBCField* name = db.AddQueryField(school, "NAME", true);
        ODBCField* active = db.AddQueryField(school, "ACTIVE", true);
        db.AddCondition(fkSchool, pkId, ODBCConjunction("AND"), ODBCOperator("="), 0);
        // The literal brings its own quotes. This condition drops school B, whose ACTIVE is 'N',
        // and leaves A and C.
        db.AddCondition(active, ODBCConjunction("AND"), ODBCOperator("="), ODBCValue("'Y'"), 0);
        ASSERT_TRUE(db.OpenQuery());
        // A set ignores order and repeats, since the query asks for no order. The check is thus
        // about which schools come back, not about how often.
        std::set<std::pair<std::string, std::string>> rows;
        for (bool more = db.GetFirstRecord(); more; more = db.GetNextRecord()) {
            rows.insert({ToStd(db.GetFieldString(code)), ToStd(db.GetFieldString(name))});
        }
        EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"A", "North"}, {"C", "East"}}), rows)
            << (joinStyle ? "join style" : "list style");
        db.CloseQuery();
        EXPECT_EQ(0, db.tables.Count());
    }
}

TEST_P(OdbcRecordSet, CountsAndWalksTheRows)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    JobLog log(db);
    ASSERT_EQ(0, db.RunQuery("SELECT ID FROM VALUE_SAMPLES ORDER BY ID"));
    EXPECT_TRUE(log.Has(9, "SELECT ID FROM VALUE_SAMPLES ORDER BY ID"));
    // Counting must not spoil the walk that follows: GetFirstRecord still has to reach row 1
    // afterwards.
    EXPECT_EQ(8, db.GetRecordCount());
    EXPECT_TRUE(log.Has(8, "GetRecordCount: Found Record Count of 8"));
    EXPECT_EQ(1, db.GetFieldCount());
    // Compared without regard to case, because databases differ in how they fold unquoted names;
    // PostgreSQL gives them in lower case.
    EXPECT_EQ(0, StrCompareNoCase(db.GetFieldName(0).CStr(), "ID"));
    ASSERT_TRUE(db.GetFirstRecord());
    EXPECT_EQ(1, db.GetFieldInt(&id));
    ASSERT_TRUE(db.GetNextRecord());
    EXPECT_EQ(2, db.GetFieldInt(&id));
    ASSERT_TRUE(db.GetLastRecord());
    EXPECT_EQ(8, db.GetFieldInt(&id));
    // Asking again past the end keeps giving false, and the walk can still start over from the
    // first row.
    EXPECT_FALSE(db.GetNextRecord());
    EXPECT_FALSE(db.GetNextRecord());
    ASSERT_TRUE(db.GetFirstRecord());
    EXPECT_EQ(1, db.GetFieldInt(&id));
}

// An empty result is an ordinary answer: the count is 0 and the moves give false without throwing.
TEST_P(OdbcRecordSet, EmptyResultHasNoFirstRecord)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery("SELECT ID FROM VALUE_SAMPLES WHERE ID < 0"));
    EXPECT_EQ(0, db.GetRecordCount());
    EXPECT_FALSE(db.GetFirstRecord());
    EXPECT_FALSE(db.GetNextRecord());
    EXPECT_FALSE(db.GetLastRecord());
}

TEST_P(OdbcRecordSet, CloseQueryClearsThePlanAndReleasesTheRows)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    db.AddQueryField(static_cast<ODBCTable*>(db.AddTable("VALUE_SAMPLES", "VALUE_SAMPLES", "v", true)),
                     "ID", true);
    ASSERT_TRUE(db.OpenQuery());
    db.CloseQuery();
    EXPECT_EQ(nullptr, db.recordset);
    EXPECT_EQ(0, db.fields.Count());
    EXPECT_EQ(0, db.fieldCounter);
    // With the record set gone, moving and counting answer as for an empty result, and closing
    // once more is allowed.
    EXPECT_FALSE(db.GetFirstRecord());
    EXPECT_EQ(0, db.GetRecordCount());
    db.CloseQuery();
}

// A table the catalogue does not list, put in the plan unasked: the database
// refuses the statement for its text, which a guard may skip.
TEST_P(OdbcRecordSet, RefusedQueryThrowsTheDriversText)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    // Clears the probing that SetUp turned on, so the unknown table stays in the plan and the
    // refusal comes from the database.
    db.flags = 0;
    db.AddQueryField(static_cast<ODBCTable*>(db.AddTable("NO_SUCH_TABLE", "NO_SUCH_TABLE", "n", true)), "ID", true);
    JobLog log(db);
    std::string message;
    // Handlers are tried in order, so XRunFault stands before the general XException. A refused
    // statement must not arrive as a failed read.
    try {
        db.RunBuiltQuery();
        ADD_FAILURE() << "no exception";
    } catch (const XRunFault& e) {
        ADD_FAILURE() << "taken for a failed read: " << e.what();
    } catch (const XException& e) {
        message = e.what();
        EXPECT_EQ(0, e.Code());
    }
    EXPECT_TRUE(StartsWith(message, "While executing query: Error number: ")) << message;
    EXPECT_NE(std::string::npos, message.find("COM Error Code = 80040e14")) << message;
    bool executingLine = false;
    for (const JobLog::Line& line : log.lines) {
        executingLine |= line.level == 9 && StartsWith(line.message, "RunQuery: While executing: SELECT ") &&
                         line.message.find(" FROM NO_SUCH_TABLE n, ") != std::string::npos;
    }
    EXPECT_TRUE(executingLine);

    // The record set that failed to open stays, closed: nothing to count or walk.
    ASSERT_NE(nullptr, db.recordset);
    EXPECT_EQ(0, db.GetRecordCount());
    EXPECT_TRUE(log.Has(8, "GetRecordCount: Lets determine record count manually."));
    // Moving on a closed record set gives false and logs the error instead of throwing a second
    // time.
    EXPECT_FALSE(db.GetFirstRecord());
    bool firstRecordLine = false;
    for (const JobLog::Line& line : log.lines) {
        firstRecordLine |= line.level == 8 && StartsWith(line.message, "GetFirstRecord Error: ");
    }
    EXPECT_TRUE(firstRecordLine);
}

TEST_P(OdbcRecordSet, ReadingPastTheLastRowIsAFieldStatusError)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery("SELECT ID FROM VALUE_SAMPLES WHERE ID = 1"));
    ASSERT_TRUE(db.GetFirstRecord());
    // Running off the end leaves the record set on no row. A read is then an error, not an empty
    // value, so callers have to heed the false.
    EXPECT_FALSE(db.GetNextRecord());
    try {
        db.GetFieldString(&id);
        FAIL() << "no exception";
    } catch (const XException& e) {
        const std::string message = e.what();
        EXPECT_TRUE(StartsWith(message, "COM Error Code = ")) << message;
        EXPECT_NE(std::string::npos, message.find(" Field Status: adFieldOK - OK.")) << message;
        EXPECT_EQ(0, e.Code());
    }
    // The result has one column, so position 5 does not exist. This failure arrives as
    // ado::ComError itself, not in the XException form checked above.
    ODBCField beyond(&samples, "NONE", 5);
    EXPECT_THROW(db.GetFieldString(&beyond), ado::ComError);
}

TEST_P(OdbcRecordSet, FieldsByNameIgnoreCase)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    db.flags |= ODBCDataAccess::kFieldsByName;
    ASSERT_EQ(0, db.RunQuery("SELECT ID, LABEL FROM VALUE_SAMPLES WHERE ID = 1"));
    ASSERT_TRUE(db.GetFirstRecord());
    // The position given is 0, which is ID in this query. Reading "Plain" instead of "1" proves
    // that the name decides, and the lower-case spelling that case does not matter.
    ODBCField label(&samples, "label", 0);
    EXPECT_EQ("Plain", ToStd(db.GetFieldString(&label)));
}

// Table reads stream their rows and cannot count them ahead; the engine's
// lookups (OpenQuery) hold the whole result and know its count.
TEST_P(OdbcRecordSet, TableReadsStreamAndLookupsCount)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery("SELECT ID FROM VALUE_SAMPLES ORDER BY ID"));
    // -1 means that the count is not known in advance, which is different from 0 rows.
    EXPECT_EQ(-1, db.KnownRecordCount());
    db.AddQueryField(static_cast<ODBCTable*>(db.AddTable("VALUE_SAMPLES", "VALUE_SAMPLES", "v", true)), "ID",
                     true);
    JobLog log(db);
    ASSERT_TRUE(db.OpenQuery());
    EXPECT_EQ(8, db.KnownRecordCount());
    EXPECT_EQ(8, db.GetRecordCount());
    // The count must come from the held result, not from walking through the rows.
    EXPECT_FALSE(log.Has(8, "GetRecordCount: Lets determine record count manually."));
    EXPECT_TRUE(db.GetLastRecord());
}

// A driver's error past the first block of a table must end the read with
// the driver's reason as a failed read, never look like the end of the rows.
TEST_P(OdbcRecordSet, FetchFailureInTheMiddleThrowsTheDriversReason)
{
    if (!connected) {
        return;
    }
    // The failing row, 2500 of 3000, lies far enough in that rows are delivered before the error
    // shows.
    connected->database->CreateNumberedRows(3000);
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery(NumberedRowsFailingAt(GetParam(), 2500).c_str()));
    int read = 0;
    try {
        for (bool more = db.GetFirstRecord(); more; more = db.GetNextRecord()) {
            ++read;
        }
        FAIL() << "the rows ended after " << read;
    } catch (const XReadError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(StartsWith(message, "The data source failed: [")) << message;
        EXPECT_NE(std::string::npos, message.find(NumberedRowsFailure(GetParam()))) << message;
    }
    // At least one row must have been read, or the failure would have come at the start and not in
    // the middle. The count must stay below the failing row; it need not reach 2499, because rows
    // arrive in blocks.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 2500);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcRecordSet, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
