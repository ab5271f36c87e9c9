/*
 * Reads query results through both test drivers and checks values, positions, field lookup and
 * errors. A table of value cases pins the type each driver gives a column, sharing one database
 * per driver since its queries only read; the catalogue probes and the behaviour tests get a fresh
 * database each, as some of them write or close the connection. Most record sets here are read
 * into memory on Open, so their count is known at once and they outlive the connection. Expected
 * text is in CP1252 bytes, and dates are OLE day numbers.
 */
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <tuple>

#include "AdoTestSupport.h"
#include "platform/ado/ComError.h"

namespace {

using ado::Value;

// The NOTE of row 6: 500 times ten letters and one accented letter, 5001 bytes in all. It must
// stay equal to what the test database stores.
std::string LongNote()
{
    std::string note;
    for (int i = 0; i < 500; ++i) {
        note += "abcdefghij";
    }
    // This letter is one byte in CP1252 but two in UTF-8, so a value that was not converted would
    // differ in length as well as in content.
    return note + "\xE9";
}

// 26 July 2011 and the time of day 09:05:07.
const double kJuly2011 = 40750.0;
// OLE dates count days and keep the time as a fraction: 9 * 3600 + 5 * 60 + 7 is 32707 seconds,
// about 0.37855 of a day.
const double kNineFiveSeven = 40750.0 + (9 * 3600.0 + 5 * 60.0 + 7.0) / 86400.0;

// One query whose single row and column gives `sqlite` through the SQLite
// driver and `postgres` through psqlODBC; where they differ, the driver's
// own typing shows.
struct ValueCase {
    const char* name;
    const char* sql;
    Value sqlite;
    Value postgres;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Day 0 is 30 December 1899, so 1 January 1900 is 2 and 31 January 2024 is 45322. The counter
// 5000000000 does not fit 32 bits, while -7 would; both are expected as Int64, since the column's
// type decides and not the size of the number. A decimal from PostgreSQL keeps its scale as text,
// "1234.50", where SQLite gives the double 1234.5.
const ValueCase kValueCases[] = {
    {"PlainText", "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 1", Value::Text("Plain"), Value::Text("Plain")},
    {"NullText", "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 2", Value::Null(), Value::Null()},
    {"EmptyTextIsNotNull", "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 3", Value::Text(""), Value::Text("")},
    {"Cp1252Text", "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 4", Value::Text("Caf\xE9 \x80"),
     Value::Text("Caf\xE9 \x80")},
    {"NonLatinTextBecomesQuestionMarks", "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 5", Value::Text("????"),
     Value::Text("????")},
    {"LongTextWhole", "SELECT NOTE FROM VALUE_SAMPLES WHERE ID = 6", Value::Text(LongNote()),
     Value::Text(LongNote())},
    {"Cp1252LiteralInSql", "SELECT ID FROM VALUE_SAMPLES WHERE LABEL = 'Caf\xE9 \x80'", Value::Int32(4),
     Value::Int32(4)},
    {"Integer", "SELECT ID FROM VALUE_SAMPLES WHERE ID = 4", Value::Int32(4), Value::Int32(4)},
    {"BigInteger", "SELECT COUNTER FROM VALUE_SAMPLES WHERE ID = 1", Value::Int64(5000000000LL),
     Value::Int64(5000000000LL)},
    {"NegativeBigInteger", "SELECT COUNTER FROM VALUE_SAMPLES WHERE ID = 3", Value::Int64(-7), Value::Int64(-7)},
    // The SQLite driver reports NUMERIC columns as SQL_DOUBLE.
    {"Decimal", "SELECT AMOUNT FROM VALUE_SAMPLES WHERE ID = 1", Value::Double(1234.5),
     Value::Decimal("1234.50")},
    {"NegativeDecimal", "SELECT AMOUNT FROM VALUE_SAMPLES WHERE ID = 4", Value::Double(-120.0),
     Value::Decimal("-120.00")},
    {"Double", "SELECT RATIO FROM VALUE_SAMPLES WHERE ID = 3", Value::Double(0.125), Value::Double(0.125)},
    {"Date", "SELECT BORN_ON FROM VALUE_SAMPLES WHERE ID = 1", Value::Date(45322.0), Value::Date(45322.0)},
    {"DateFirstOfJanuary1900", "SELECT BORN_ON FROM VALUE_SAMPLES WHERE ID = 7", Value::Date(2.0),
     Value::Date(2.0)},
    {"DateOleEpochIsZero", "SELECT BORN_ON FROM VALUE_SAMPLES WHERE ID = 8", Value::Date(0.0), Value::Date(0.0)},
    {"NullDate", "SELECT BORN_ON FROM VALUE_SAMPLES WHERE ID = 2", Value::Null(), Value::Null()},
    {"Timestamp", "SELECT SEEN_AT FROM VALUE_SAMPLES WHERE ID = 1", Value::Date(kNineFiveSeven),
     Value::Date(kNineFiveSeven)},
    {"TimestampAtMidnight", "SELECT SEEN_AT FROM VALUE_SAMPLES WHERE ID = 7", Value::Date(kJuly2011),
     Value::Date(kJuly2011)},
    {"ToDateComparesWithStoredDate",
     "SELECT ID FROM VALUE_SAMPLES WHERE BORN_ON = TO_DATE( '20240131', 'YYYYMMDD' )", Value::Int32(1),
     Value::Int32(1)},
    // The SQLite extension answers ISO text, the form dates are stored in.
    {"ToDateValue", "SELECT TO_DATE( '20240131', 'YYYYMMDD' ) FROM VALUE_SAMPLES WHERE ID = 1",
     Value::Text("2024-01-31"), Value::Date(45322.0)},
    // An expression has no declared type: the SQLite driver, stepping through
    // the result (StepAPI=1), reports it as text.
    {"CountIsTextOnSqliteAndBigintOnPostgres", "SELECT COUNT(*) FROM VALUE_SAMPLES", Value::Text("8"),
     Value::Int64(8)},
};

// The queries only read: the cases of a driver share one database.
class AdoValues : public SharedDriverFixture<std::tuple<TestDriver, ValueCase>> {};

// Runs one query and compares the single value with the column of the table that belongs to the
// driver.
TEST_P(AdoValues, ReadsTheDriversValue)
{
    const TestDriver driver = std::get<0>(GetParam());
    const ValueCase& c = std::get<1>(GetParam());
    ado::Recordset records;
    records.Open(c.sql, *db_->connection);
    // Stops here when the row is missing, since reading a field without a current row would throw
    // and hide the cause.
    ASSERT_EQ(1, records.RecordCount());
    const ado::Field field = records.Fields().Item(0);
    const Value value = field.GetValue();
    EXPECT_EQ(driver == TestDriver::kSqlite ? c.sqlite : c.postgres, value);
    // The status must agree with the value: an empty text counts as present, and just a NULL gets
    // adFieldIsNull.
    EXPECT_EQ(value.IsNull() ? ado::adFieldIsNull : ado::adFieldOK, field.Status());
}

INSTANTIATE_TEST_SUITE_P(Cases, AdoValues, ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kValueCases)),
                         [](const auto& info) {
                             return std::string(TestDriverName(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

// Oracle's catalogue queries as the data-access layer sends them.
struct ProbeCase {
    const char* name;
    const char* sql;
    // The number of rows the probe must count; 0 means the table or field is not there.
    long rows;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// The catalogue has a row for each column of a table, so the table probes need DISTINCT to count
// 1. Both sides are put in upper case, which lets 'value_samples' match. The view holds bare table
// names, so 'SIS.VALUE_SAMPLES' equals none of them.
const ProbeCase kProbeCases[] = {
    {"TableFoundByLowerCaseName",
     "SELECT DISTINCT table_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('value_samples')", 1},
    {"TableMissing",
     "SELECT DISTINCT table_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('NO_SUCH_TABLE')", 0},
    {"OwnerPrefixNeverMatches",
     "SELECT DISTINCT table_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('SIS.VALUE_SAMPLES')", 0},
    {"FieldFound",
     "SELECT column_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('VALUE_SAMPLES') AND "
     "UPPER(column_name) = UPPER('born_on')",
     1},
    {"FieldMisspelt",
     "SELECT column_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('VALUE_SAMPLES') AND "
     "UPPER(column_name) = UPPER('BORNON')",
     0},
};

class AdoProbes : public DriverFixture<std::tuple<TestDriver, ProbeCase>> {};

TEST_P(AdoProbes, CountsCatalogueRows)
{
    const ProbeCase& c = std::get<1>(GetParam());
    // Client-side, as the data-access layer opens the probes that count.
    ado::Recordset records;
    // The client cursor is what makes RecordCount known: a forward-only set on the server answers
    // -1 instead.
    records.SetCursorLocation(ado::adUseClient);
    records.Open(c.sql, *db_->connection, ado::adOpenForwardOnly);
    // An empty answer is a normal result with count 0, not an error; callers tell a missing table
    // by it.
    ASSERT_EQ(c.rows, records.RecordCount());
    if (c.rows > 0) {
        // Names come back upper case, as Oracle reports them.
        const std::string& text = records.Fields().Item(0).GetValue().AsText();
        EXPECT_TRUE(text == "VALUE_SAMPLES" || text == "BORN_ON") << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdoProbes, ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kProbeCases)),
                         [](const auto& info) {
                             return std::string(TestDriverName(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

// Record-set behaviour, the same through both drivers.
class AdoRecordset : public DriverFixture<TestDriver> {
protected:
    ado::Connection& Connection() { return *db_->connection; }
};

// Needs a current row, or GetValue throws. Asking for "ID" also works on PostgreSQL, which names
// the column "id", because the lookup ignores case.
std::int32_t CurrentId(const ado::Recordset& records)
{
    return records.Fields().Item("ID").GetValue().AsInt32();
}

TEST_P(AdoRecordset, MovesThroughRowsInMemory)
{
    ado::Recordset records;
    records.Open("SELECT ID FROM VALUE_SAMPLES ORDER BY ID", Connection());
    ASSERT_EQ(8, records.RecordCount());
    // An opened set with rows stands on its first row, not before it.
    EXPECT_FALSE(records.IsBOF());
    EXPECT_FALSE(records.IsEOF());
    EXPECT_EQ(1, CurrentId(records));
    for (int id = 2; id <= 8; ++id) {
        records.MoveNext();
        EXPECT_EQ(id, CurrentId(records));
    }
    // From row 8 one more step is allowed and reaches the end; the step after that throws, as does
    // reading a field there.
    records.MoveNext();
    EXPECT_TRUE(records.IsEOF());
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.MoveNext(); }));
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.Fields().Item(0).GetValue(); }));
    // The end is not final: MoveFirst and MoveLast both find a row again.
    records.MoveFirst();
    EXPECT_EQ(1, CurrentId(records));
    records.MoveLast();
    EXPECT_EQ(8, CurrentId(records));
    records.Close();
    EXPECT_EQ(ado::adStateClosed, records.State());
    // State may be asked of a closed set, but RecordCount may not.
    EXPECT_EQ(ado::kHrObjectClosed, HresultOf([&] { records.RecordCount(); }));
}

// In memory (counted) and streamed (not counted) alike.
TEST_P(AdoRecordset, EmptyResultStandsAtBofAndEof)
{
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        ado::Recordset records;
        records.SetCursorLocation(streamed ? ado::adUseServer : ado::adUseClient);
        records.Open("SELECT ID, LABEL FROM VALUE_SAMPLES WHERE ID < 0", Connection(),
                     streamed ? ado::adOpenForwardOnly : ado::adOpenStatic);
        // The stream answers -1 even though it has already found that there are no rows: an
        // unknown count must not be taken for an empty result.
        EXPECT_EQ(streamed ? -1 : 0, records.RecordCount());
        // Being at both ends at once is how an empty result is told from one that has been read
        // through.
        EXPECT_TRUE(records.IsBOF());
        EXPECT_TRUE(records.IsEOF());
        // The columns are known from the statement itself, so they can be listed without a row.
        EXPECT_EQ(2, records.Fields().Count());
        EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.MoveFirst(); }));
        EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.MoveLast(); }));
    }
}

TEST_P(AdoRecordset, FindsFieldsByNameWithoutRegardToCase)
{
    ado::Recordset records;
    // The alias is "Größe" in CP1252. The literal is split before the "e" because a hex escape
    // takes every hex digit that follows, and \xDFe would be read as one number too large for a
    // char.
    records.Open("SELECT ID, LABEL AS \"Gr\xF6\xDF" "e\" FROM VALUE_SAMPLES WHERE ID = 1", Connection());
    // PostgreSQL folds unquoted names to lower case.
    EXPECT_EQ(GetParam() == TestDriver::kSqlite ? "ID" : "id", records.Fields().Item(std::int16_t{0}).Name());
    EXPECT_EQ("Gr\xF6\xDF" "e", records.Fields().Item(std::int16_t{1}).Name());
    for (const char* name : {"id", "Id", "ID"}) {
        EXPECT_EQ(1, records.Fields().Item(name).GetValue().AsInt32()) << name;
    }
    // Upper case of 0xF6 is 0xD6 in CP1252, so ignoring case has to cover accented letters and not
    // just ASCII; 0xDF stays as it is.
    EXPECT_EQ("Plain", records.Fields().Item("GR\xD6\xDF" "E").GetValue().AsText());
    // The alias replaces the column's own name, so LABEL is no longer found.
    EXPECT_EQ(ado::kHrItemNotFound, HresultOf([&] { records.Fields().Item("LABEL"); }));
    // Indexes start at 0: with two columns, 2 is the first one outside.
    EXPECT_EQ(ado::kHrItemNotFound, HresultOf([&] { records.Fields().Item(std::int16_t{2}); }));
}

TEST_P(AdoRecordset, NullHasItsOwnStatusAndNoSize)
{
    ado::Recordset records;
    records.Open("SELECT LABEL, BORN_ON FROM VALUE_SAMPLES WHERE ID IN (1, 2) ORDER BY ID", Connection());
    // The field is fetched once and follows the record set: after MoveNext the same object
    // describes row 2.
    const ado::Field label = records.Fields().Item(std::int16_t{0});
    EXPECT_EQ(ado::adFieldOK, label.Status());
    // "Plain" has five bytes. A NULL below has size 0, so the status is needed to tell it from an
    // empty text.
    EXPECT_EQ(5, label.ActualSize());
    records.MoveNext();
    EXPECT_EQ(ado::adFieldIsNull, label.Status());
    EXPECT_EQ(0, label.ActualSize());
    EXPECT_TRUE(label.GetValue().IsNull());
    EXPECT_EQ(ado::adFieldIsNull, records.Fields().Item(std::int16_t{1}).Status());
}

TEST_P(AdoRecordset, LongTextComesInChunks)
{
    ado::Recordset records;
    records.Open("SELECT NOTE FROM VALUE_SAMPLES WHERE ID = 6", Connection());
    const ado::Field note = records.Fields().Item(std::int16_t{0});
    // Two chunks must cover the value: 4096 bytes and the remaining 905.
    ASSERT_EQ(5001, note.ActualSize());
    const Value first = note.GetChunk(4096);
    const Value second = note.GetChunk(4096);
    EXPECT_EQ(ado::VT_BSTR, first.VarType());
    EXPECT_EQ(LongNote(), first.AsText() + second.AsText());
    // Once all is handed out a chunk is Empty, not Null, so a reading loop can tell the end of a
    // text from a missing value.
    EXPECT_TRUE(note.GetChunk(4096).IsEmpty());
}

// An UPDATE has no result columns, so there is nothing to open; Open returns without an exception,
// and callers have to look at State before reading. No matching row is not an error either.
TEST_P(AdoRecordset, StatementWithoutRowsLeavesRecordsetClosed)
{
    ado::Recordset records;
    records.Open("UPDATE VALUE_SAMPLES SET LABEL = 'x' WHERE ID = 99", Connection());
    EXPECT_EQ(ado::adStateClosed, records.State());
    EXPECT_EQ(0, Connection().Errors().Count());
}

TEST_P(AdoRecordset, MissingTableFillsTheErrorsCollection)
{
    ado::Recordset records;
    try {
        records.Open("SELECT * FROM NO_SUCH_TABLE", Connection());
        FAIL() << "opened a missing table";
    } catch (const ado::ComError& error) {
        EXPECT_EQ(ado::kHrExecuteFailed, error.Error());
        ASSERT_GE(error.Errors().Count(), 1);
        const ado::Error& first = error.Errors().Item(0);
        // SQLite has just the general state HY000 for this, while PostgreSQL names the missing
        // table with 42P01; the message shown to callers differs accordingly.
        if (GetParam() == TestDriver::kSqlite) {
            EXPECT_EQ("HY000", first.SqlState);
            EXPECT_EQ("General error", error.ErrorMessage());
            // Position 0 means that the description begins with the state in brackets, ahead of
            // the driver's text.
            EXPECT_EQ(0u, first.Description.find("[HY000] ")) << first.Description;
            EXPECT_NE(std::string::npos, first.Description.find("no such table: NO_SUCH_TABLE"))
                << first.Description;
        } else {
            EXPECT_EQ("42P01", first.SqlState);
            EXPECT_EQ("Syntax error or access violation", error.ErrorMessage());
            EXPECT_EQ(0u, first.Description.find("[42P01] ")) << first.Description;
            EXPECT_NE(std::string::npos, first.Description.find("relation \"no_such_table\" does not exist"))
                << first.Description;
        }
        // The exception speaks with the words of the first record, so their order matters.
        EXPECT_EQ(first.Description, error.Description());
        EXPECT_EQ(error.Errors().Count(), Connection().Errors().Count());
    }
    // A failed Open leaves the set closed, which is why the same object can be opened again below.
    EXPECT_EQ(ado::adStateClosed, records.State());

    // The next operation that reaches the driver starts with no errors.
    records.Open("SELECT ID FROM VALUE_SAMPLES", Connection());
    EXPECT_EQ(0, Connection().Errors().Count());
}

TEST_P(AdoRecordset, OpenOnClosedConnectionOrTwiceIsRefused)
{
    ado::Recordset records;
    records.Open("SELECT ID FROM VALUE_SAMPLES", Connection());
    // A set that still holds rows has to be closed before another Open.
    EXPECT_EQ(ado::kHrObjectOpen, HresultOf([&] { records.Open("SELECT ID FROM VALUE_SAMPLES", Connection()); }));
    Connection().Close();
    // The rows stay readable: they live in memory.
    EXPECT_EQ(8, records.RecordCount());
    // A second set is needed here: the first is still open and would answer kHrObjectOpen before
    // the closed connection came into question.
    ado::Recordset other;
    EXPECT_EQ(ado::kHrConnectionClosed,
              HresultOf([&] { other.Open("SELECT ID FROM VALUE_SAMPLES", Connection()); }));
}

TEST_P(AdoRecordset, ReadsResultsLargerThanOneFetchRowByRow)
{
    // Text of unknown length (PostgreSQL reports text), NULLs and numbers over
    // several fetch blocks: every value must land on its own row.
    db_->database->CreateNumberedRows(3000);
    ado::Recordset records;
    records.Open(kNumberedRows, Connection());
    // The whole result was fetched by Open, so a block lost on the way shows here before any row
    // is compared.
    ASSERT_EQ(3000, records.RecordCount());
    const ado::Field number = records.Fields().Item(std::int16_t{0});
    const ado::Field text = records.Fields().Item(std::int16_t{1});
    // The loop counts rows by itself and compares with N, so a skipped or repeated row at the edge
    // of a block fails at once.
    for (int n = 1; n <= 3000; ++n, records.MoveNext()) {
        ASSERT_EQ(n, number.GetValue().AsInt32());
        // Every seventh text is NULL: row 7 must not still show the "6x" of the row before it.
        if (n % 7 == 0) {
            ASSERT_TRUE(text.GetValue().IsNull()) << n;
        } else {
            ASSERT_EQ(std::to_string(n) + "x", text.GetValue().AsText());
        }
    }
    EXPECT_TRUE(records.IsEOF());
}

TEST_P(AdoRecordset, ValuesLongerThanTheirBufferComeWhole)
{
    // Row 6 holds 5001 characters. PostgreSQL reports NOTE as VARCHAR(8000),
    // bound with a smaller buffer, so the value is read again whole, and
    // NOTE_TEXT as text of unknown length; the SQLite driver reports NOTE as
    // long text and the expression NOTE_TEXT as VARCHAR(255).
    ado::Recordset records;
    // Joining an empty text makes NOTE_TEXT an expression, so the drivers describe it differently
    // from NOTE, and the same content arrives by two ways.
    records.Open("SELECT ID, NOTE, CAST(NOTE AS VARCHAR(8000)) || '' AS NOTE_TEXT FROM VALUE_SAMPLES ORDER BY ID",
                 Connection());
    ASSERT_EQ(8, records.RecordCount());
    for (; !records.IsEOF(); records.MoveNext()) {
        const std::int32_t id = records.Fields().Item("ID").GetValue().AsInt32();
        const Value note = records.Fields().Item("NOTE").GetValue();
        // Holds for the empty rows too, as NULL joined with a text is NULL in SQL.
        EXPECT_EQ(note, records.Fields().Item("NOTE_TEXT").GetValue()) << id;
        // Rows 1 and 6 are the ones with a note. A long value between rows without one would show
        // up if its bytes or length were carried over.
        if (id == 6) {
            EXPECT_EQ(LongNote(), note.AsText());
        } else if (id == 1) {
            EXPECT_EQ("short note", note.AsText());
        } else {
            EXPECT_TRUE(note.IsNull()) << id;
        }
    }
}

// The same wrong call, a date with dashes under a format without them, ends differently by driver:
// SQLite's to_date refuses it, PostgreSQL returns a wrong date. Code that must notice bad input
// cannot rely on an exception.
TEST_P(AdoRecordset, ToDateOfTextOutsideItsFormat)
{
    const char* sql = "SELECT TO_DATE( '2024-01-31', 'YYYYMMDD' ) FROM VALUE_SAMPLES WHERE ID = 1";
    ado::Recordset records;
    if (GetParam() == TestDriver::kSqlite) {
        try {
            records.Open(sql, Connection());
            FAIL() << "converted text outside the format";
        } catch (const ado::ComError& error) {
            // The conversion runs while Open fetches the rows, so its message arrives from Open
            // and not from a later read.
            EXPECT_NE(std::string::npos, error.Description().find("to_date: the text does not match the format"))
                << error.Description();
        }
        return;
    }
    // PostgreSQL reads what it can and silently answers 1 January.
    records.Open(sql, Connection());
    // Day 45292 is 1 January 2024, thirty days before the 45322 that the properly written text
    // gives.
    EXPECT_EQ(Value::Date(45292.0), records.Fields().Item(std::int16_t{0}).GetValue());
}

// Each behaviour test runs once per driver, and the driver's name becomes the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, AdoRecordset, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(TestDriverName(info.param)); });

}  // namespace
