// Server-side forward-only record sets: one block of rows at a time from a
// statement that stays open, through both drivers with their streaming
// settings.
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <string>

#include "AdoTestSupport.h"
#include "platform/ado/ComError.h"

namespace {

constexpr int kRows = 3000;  // several fetch blocks
const std::string kNumbers = kNumberedRows;

std::string TextOf(int n)
{
    return std::to_string(n) + "x";
}

class AdoStream : public DriverFixture<TestDriver> {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        if (db_) {
            db_->database->CreateNumberedRows(kRows);
        }
    }

    ado::Connection& Connection() { return *db_->connection; }

    void OpenStream(ado::Recordset& records, const std::string& sql)
    {
        records.SetCursorLocation(ado::adUseServer);
        records.Open(sql, Connection(), ado::adOpenForwardOnly);
    }

    // Reads rows while the numbers run on from `next`; answers the next
    // number expected.
    int ReadOn(ado::Recordset& records, int next, int until)
    {
        const ado::Field number = records.Fields().Item(std::int16_t{0});
        const ado::Field text = records.Fields().Item(std::int16_t{1});
        for (; next <= until && !records.IsEOF(); ++next, records.MoveNext()) {
            EXPECT_EQ(next, number.GetValue().AsInt32());
            if (next % 7 == 0) {
                EXPECT_TRUE(text.GetValue().IsNull()) << next;
            } else {
                EXPECT_EQ(TextOf(next), text.GetValue().AsText());
            }
            if (HasFailure()) {
                break;
            }
        }
        return next;
    }
};

TEST_P(AdoStream, ReadsEveryRowWithoutKnowingTheCount)
{
    ado::Recordset records;
    OpenStream(records, kNumbers);
    EXPECT_EQ(-1, records.RecordCount());
    EXPECT_FALSE(records.IsBOF());
    ASSERT_EQ(kRows + 1, ReadOn(records, 1, kRows));
    EXPECT_TRUE(records.IsEOF());
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.MoveNext(); }));
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.Fields().Item(0).GetValue(); }));

    // Back to the first row: the statement runs again.
    records.MoveFirst();
    EXPECT_EQ(1, records.Fields().Item(0).GetValue().AsInt32());
    records.MoveLast();
    EXPECT_EQ(kRows, records.Fields().Item(0).GetValue().AsInt32());
    records.MoveNext();
    EXPECT_TRUE(records.IsEOF());
    records.Close();
    EXPECT_EQ(ado::kHrObjectClosed, HresultOf([&] { records.IsEOF(); }));
}

TEST_P(AdoStream, ChunksFollowTheCurrentRowAcrossBlocks)
{
    ado::Recordset records;
    OpenStream(records, kNumbers);
    const ado::Field text = records.Fields().Item(std::int16_t{1});
    for (int n = 1; n <= kRows; ++n, records.MoveNext()) {
        if (n % 7 == 0) {
            ASSERT_TRUE(text.GetChunk(2).IsNull());
            continue;
        }
        const std::string first = text.GetChunk(2).AsText();
        ASSERT_EQ(TextOf(n), first + text.GetChunk(100).AsText()) << n;
        ASSERT_TRUE(text.GetChunk(100).IsEmpty()) << n;
    }
}

// Lookups and probes run on the same connection while a table streams.
TEST_P(AdoStream, OtherStatementsRunWhileAStreamIsOpen)
{
    ado::Recordset table;
    OpenStream(table, kNumbers);
    int next = ReadOn(table, 1, 1500);

    ado::Recordset lookup;
    lookup.SetCursorLocation(ado::adUseClient);
    lookup.Open("SELECT ID FROM VALUE_SAMPLES ORDER BY ID", Connection(), ado::adOpenStatic);
    EXPECT_EQ(8, lookup.RecordCount());
    lookup.Close();

    ado::Recordset probe;
    OpenStream(probe, "SELECT LABEL FROM VALUE_SAMPLES WHERE ID = 1");
    EXPECT_EQ("Plain", probe.Fields().Item(0).GetValue().AsText());
    // A second stream left open while the first reads on.
    next = ReadOn(table, next, 2000);

    ado::Recordset missing;
    EXPECT_EQ(ado::kHrExecuteFailed, HresultOf([&] { OpenStream(missing, "SELECT * FROM NO_SUCH_TABLE"); }));
    EXPECT_EQ(1, Connection().Execute("UPDATE VALUE_SAMPLES SET LABEL = 'Changed' WHERE ID = 1"));

    EXPECT_EQ(kRows + 1, ReadOn(table, next, kRows));
    EXPECT_TRUE(table.IsEOF());
    probe.Close();
}

// A driver's error in the middle of the result: never the end of the data.
TEST_P(AdoStream, FetchErrorAfterTheFirstBlockThrows)
{
    ado::Recordset records;
    OpenStream(records, NumberedRowsFailingAt(Driver(), 2500));
    int read = 0;
    try {
        for (; !records.IsEOF(); records.MoveNext()) {
            ++read;
        }
        FAIL() << "reached the end after " << read << " rows";
    } catch (const ado::ComError& error) {
        EXPECT_EQ(ado::kHrFetchFailed, error.Error());
        ASSERT_GE(error.Errors().Count(), 1);
        EXPECT_EQ(error.Errors().Count(), Connection().Errors().Count());
        EXPECT_NE(std::string::npos, error.Description().find(NumberedRowsFailure(Driver())))
            << error.Description();
    }
    EXPECT_LT(read, 2500);
    EXPECT_GT(read, 0);
    // No half-read block stays behind.
    EXPECT_TRUE(records.IsEOF());
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.Fields().Item(0).GetValue(); }));
    EXPECT_EQ(ado::kHrNoCurrentRecord, HresultOf([&] { records.MoveNext(); }));
    records.Close();

    // The connection serves the next statement.
    ado::Recordset after;
    OpenStream(after, "SELECT ID FROM VALUE_SAMPLES WHERE ID = 4");
    EXPECT_EQ(4, after.Fields().Item(0).GetValue().AsInt32());
}

// The length of row n's text in SizedTexts: mostly a few bytes, now and
// then more than a column's first storage holds, and beyond its largest.
std::size_t SizeOf(int n)
{
    return n % 500 == 0 ? 300000 : n % 500 == 250 ? 20000 : static_cast<std::size_t>(n % 50);
}

// Rows 1 to kRows and a text of SizeOf(n) letters, "a" to "z" by n.
std::string SizedTexts(TestDriver driver)
{
    const std::string size = "CASE WHEN N % 500 = 0 THEN 300000 WHEN N % 500 = 250 THEN 20000 ELSE N % 50 END";
    const std::string letter = driver == TestDriver::kSqlite ? "char(97 + N % 26)" : "chr(97 + N % 26)";
    // SQLite's printf repeats a %c as often as its precision says, at least once.
    const std::string text = driver == TestDriver::kSqlite
                                 ? "substr(printf('%.*c', " + size + ", " + letter + "), 1, " + size + ")"
                                 : "repeat(" + letter + ", " + size + ")";
    return "SELECT N, " + text + " AS T FROM NUMBERED_ROWS ORDER BY N";
}

// Every value whole on its own row, whatever its size and however the
// sizes follow each other, read at once or a block at a time.
TEST_P(AdoStream, TextsOfEverySizeLandOnTheirRows)
{
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "read at once");
        ado::Recordset records;
        if (streamed) {
            OpenStream(records, SizedTexts(Driver()));
        } else {
            records.Open(SizedTexts(Driver()), Connection());
        }
        const ado::Field number = records.Fields().Item(std::int16_t{0});
        const ado::Field text = records.Fields().Item(std::int16_t{1});
        int n = 1;
        for (; !records.IsEOF(); ++n, records.MoveNext()) {
            ASSERT_EQ(n, number.GetValue().AsInt32());
            ASSERT_EQ(std::string(SizeOf(n), static_cast<char>('a' + n % 26)), text.GetValue().AsText()) << n;
        }
        EXPECT_EQ(kRows + 1, n);
    }
}

// Both drivers refuse to drop a table that an open statement of the same
// connection still reads.
TEST_P(AdoStream, CloseFreesTheStatement)
{
    ado::Recordset records;
    OpenStream(records, kNumbers);
    ASSERT_EQ(11, ReadOn(records, 1, 10));
    records.Close();
    Connection().Execute("DROP TABLE NUMBERED_ROWS");
}

TEST_P(AdoStream, ClosingTheConnectionEndsTheStream)
{
    ado::Recordset records;
    OpenStream(records, kNumbers);
    Connection().Close();
    // The block held stays readable; reading past it needs the connection.
    EXPECT_EQ(1, records.Fields().Item(0).GetValue().AsInt32());
    EXPECT_EQ(ado::kHrConnectionClosed, HresultOf([&] {
                  while (!records.IsEOF()) {
                      records.MoveNext();
                  }
              }));
    records.Close();
}

INSTANTIATE_TEST_SUITE_P(Drivers, AdoStream, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(TestDriverName(info.param)); });

}  // namespace
