/*
 * Reads sample rows of VALUE_SAMPLES through the typed field readers of ODBCDataAccess and
 * compares the answers as text. A table row names the sample row, the column, the reader and the
 * expected text; the test selects that row, moves to it, and lets Read make the call and turn its
 * result into a string. FieldReader borrows a connection kept for the whole suite, because its
 * cases change nothing. LongFieldReader opens a connection of its own and follows one long note
 * through the text reader and the byte reader.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "OdbcTestDatabase.h"
#include "support/TestSupport.h"

namespace {

// The readers return different types, so a case cannot hold a member pointer of one type; it holds
// this tag, which Read maps to a call.
enum class Reader {
    kRaw,
    kString,
    kText,
    kStringNoZero,
    kTextNoZero,
    kInt,
    kLong,
    kFloat,
    kDouble,
    kBool,
    kBoolText,
    kIsNull,
    kDate,
    kDateOrNone,
    kDateTime,
    kTime,
    kByteCount,
};

// The columns of VALUE_SAMPLES in select order.
const char* const kColumns[] = {"ID",    "LABEL",   "NOTE",    "AMOUNT",
                                "RATIO", "COUNTER", "BORN_ON", "SEEN_AT"};

// Gives the column's place in kColumns, which the test passes on as the field's position in the
// result. The SELECT list of ReadsTheCurrentRow must therefore keep the order of kColumns:
// "AMOUNT" gives 3. An unknown name gives -1. The bound 8 has to follow the length of the array.
int ColumnIndex(const char* column)
{
    for (int i = 0; i < 8; ++i) {
        if (std::string(kColumns[i]) == column) {
            return i;
        }
    }
    return -1;
}

struct ReaderCase {
    const char* name;
    int row;
    const char* column;
    Reader reader;
    const char* expected;
};

// googletest finds this by the argument's type, so it must stay in the namespace of ReaderCase.
// Failures then show the case's name.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// Uses the stream's default form, six significant digits without trailing zeros: 1234.5 gives
// "1234.5". Expected numbers with more digits than that would be compared rounded.
template <class T>
std::string Text(T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Reads from the row the record set stands on, so the caller must have run the query and moved to
// a record first.
std::string Read(ODBCDataAccess& db, Reader reader, DataAccessField* field)
{
    switch (reader) {
    case Reader::kRaw: return ToStd(db.GetFieldRaw(field));
    case Reader::kString: return ToStd(db.GetFieldString(field));
    case Reader::kText: return ToStd(db.GetFieldText(field));
    case Reader::kStringNoZero: return ToStd(db.GetFieldStringNoZero(field));
    case Reader::kTextNoZero: return ToStd(db.GetFieldTextNoZero(field));
    // A value beyond 32 bits keeps its low bits: 5000000000 - 4294967296 = 705032704. Text such as
    // "Plain" and NULL both give 0.
    case Reader::kInt: return Text(db.GetFieldInt(field));
    case Reader::kLong: return Text(db.GetFieldLong(field));
    case Reader::kFloat: return Text(db.GetFieldFloat(field));
    case Reader::kDouble: return Text(db.GetFieldDouble(field));
    case Reader::kBool: return db.GetFieldBool(field) ? "true" : "false";
    case Reader::kBoolText: return ToStd(db.GetFieldBoolText(field));
    case Reader::kIsNull: return db.IsFieldNull(field) ? "true" : "false";
    // Dates are compared as day numbers, where -1 stands for no date. 1900/01/01 is 109573, and
    // 2024/01/31, 45320 days later, is 154893.
    case Reader::kDate: return Text(db.GetFieldDate(field).DayNumber());
    // Differs from the reader above for 1900/01/01, which gives -1 here and 109573 there.
    case Reader::kDateOrNone: return Text(db.GetFieldDateOrNone(field).DayNumber());
    case Reader::kDateTime: return ToStd(db.GetFieldDateTime(field).Format("YYYY/MM/DD HH:NN:SS"));
    // 9:05:07 is 32400000 + 300000 + 7000 = 32707000 milliseconds. Midnight gives 0 and a NULL
    // gives -1, so the two stay distinct.
    case Reader::kTime: return Text(db.GetFieldTime(field).Milliseconds());
    case Reader::kByteCount: return Text(db.GetFieldByteArray(field).length);
    }
    // Reached just for a value outside the enumerators. Without a default label the compiler can
    // still warn about a reader the switch forgets.
    return std::string();
}

// The rows are only read: the cases of a driver share one database.
class FieldReader : public ::testing::TestWithParam<std::tuple<TestDriver, ReaderCase>> {
protected:
    // Lets go of the shared connections when the suite's last test is done instead of at the end
    // of the process.
    static void TearDownTestSuite() { shared_.Release(); }
    void SetUp() override { connected = shared_.Get(std::get<0>(GetParam())); }

    static SharedConnections shared_;
    ConnectedDataAccess* connected = nullptr;
};

SharedConnections FieldReader::shared_;

TEST_P(FieldReader, ReadsTheCurrentRow)
{
    // Without a connection the body must end here, before the pointer is dereferenced below.
    if (!connected) {
        return;
    }
    const ReaderCase& c = std::get<1>(GetParam());
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery(XString("SELECT ID, LABEL, NOTE, AMOUNT, RATIO, COUNTER, BORN_ON, SEEN_AT "
                                     "FROM VALUE_SAMPLES WHERE ID = ") +
                             XString(static_cast<std::int32_t>(c.row))));
    ASSERT_TRUE(db.GetFirstRecord());
    ODBCTable table("VALUE_SAMPLES", "VALUE_SAMPLES", "");
    ODBCField field(&table, c.column, ColumnIndex(c.column));
    EXPECT_EQ(c.expected, Read(db, c.reader, &field));
}

// Row 1 holds every kind; row 2 only NULLs; row 3 zeros and an empty text;
// row 4 text beyond ASCII and negatives; row 5 text outside Windows-1252;
// row 6 a 5001-character note; rows 7 and 8 the placeholder dates.
const ReaderCase kReaderCases[] = {
    {"RawInteger", 1, "ID", Reader::kRaw, "1"},
    {"RawText", 1, "LABEL", Reader::kRaw, "Plain"},
    {"RawDecimal", 1, "AMOUNT", Reader::kRaw, "1234.5"},
    {"RawDouble", 1, "RATIO", Reader::kRaw, "2.5"},
    {"RawSmallDouble", 3, "RATIO", Reader::kRaw, "0.125"},
    {"RawBigint", 1, "COUNTER", Reader::kRaw, "5000000000"},
    {"RawDate", 1, "BORN_ON", Reader::kRaw, "2024/01/31 0:00:00"},
    {"RawTimestampOneDigitHour", 1, "SEEN_AT", Reader::kRaw, "2011/07/26 9:05:07"},
    {"RawTimestampMidnight", 7, "SEEN_AT", Reader::kRaw, "2011/07/26 0:00:00"},
    {"RawNull", 2, "LABEL", Reader::kRaw, ""},
    {"StringOutsideAscii", 4, "LABEL", Reader::kString, "Caf\xE9 \x80"},
    {"StringOutsideCodePage", 5, "LABEL", Reader::kString, "????"},
    {"TextOfNote", 1, "NOTE", Reader::kText, "short note"},
    {"StringNoZeroOfZero", 3, "AMOUNT", Reader::kStringNoZero, ""},
    {"StringNoZeroOfNumber", 1, "ID", Reader::kStringNoZero, "1"},
    {"TextNoZeroOfZero", 3, "AMOUNT", Reader::kTextNoZero, ""},
    {"IntOfNegativeWholeDecimal", 4, "AMOUNT", Reader::kInt, "-120"},
    {"IntTruncatesTowardZero", 4, "RATIO", Reader::kInt, "0"},
    {"IntOfDoubleTruncates", 1, "RATIO", Reader::kInt, "2"},
    {"IntOfBigintKeepsLowBits", 1, "COUNTER", Reader::kInt, "705032704"},
    {"LongOfBigintKeepsLowBits", 1, "COUNTER", Reader::kLong, "705032704"},
    {"IntOfTextIsZero", 1, "LABEL", Reader::kInt, "0"},
    {"IntOfNullValue", 2, "COUNTER", Reader::kInt, "0"},
    {"FloatOfDouble", 3, "RATIO", Reader::kFloat, "0.125"},
    {"DoubleOfDecimal", 1, "AMOUNT", Reader::kDouble, "1234.5"},
    {"DoubleOfTextIsZero", 1, "LABEL", Reader::kDouble, "0"},
    {"BoolOfNegative", 3, "COUNTER", Reader::kBool, "true"},
    {"BoolOfZeroDecimal", 3, "AMOUNT", Reader::kBool, "false"},
    {"BoolOfText", 1, "LABEL", Reader::kBool, "true"},
    {"BoolOfEmptyText", 3, "LABEL", Reader::kBool, "false"},
    {"BoolOfNull", 2, "LABEL", Reader::kBool, "false"},
    {"BoolTextOfNumber", 1, "RATIO", Reader::kBoolText, "1"},
    {"BoolTextOfNull", 2, "RATIO", Reader::kBoolText, "0"},
    {"IsNullOfNull", 2, "LABEL", Reader::kIsNull, "true"},
    {"IsNullOfEmptyText", 3, "LABEL", Reader::kIsNull, "false"},
    {"DateDayNumber", 1, "BORN_ON", Reader::kDate, "154893"},
    {"DateOfText", 1, "LABEL", Reader::kDate, "-1"},
    {"DateOfNull", 2, "BORN_ON", Reader::kDate, "-1"},
    {"DateFirstOf1900", 7, "BORN_ON", Reader::kDate, "109573"},
    {"DateOrNoneDropsFirstOf1900", 7, "BORN_ON", Reader::kDateOrNone, "-1"},
    {"DateOrNoneKeepsOtherDays", 1, "BORN_ON", Reader::kDateOrNone, "154893"},
    {"DateOleZeroIsNoDate", 8, "BORN_ON", Reader::kDate, "-1"},
    {"RawOleZeroIsEmpty", 8, "BORN_ON", Reader::kRaw, ""},
    {"DateTimeOfTimestamp", 1, "SEEN_AT", Reader::kDateTime, "2011/07/26 9:05:07"},
    {"DateTimeOfText", 1, "LABEL", Reader::kDateTime, ""},
    {"TimeOfTimestamp", 1, "SEEN_AT", Reader::kTime, "32707000"},
    {"TimeAtMidnight", 7, "SEEN_AT", Reader::kTime, "0"},
    {"TimeOfNull", 2, "SEEN_AT", Reader::kTime, "-1"},
    {"BytesOfText", 1, "NOTE", Reader::kByteCount, "10"},
    {"BytesOfLongText", 6, "NOTE", Reader::kByteCount, "5001"},
    {"BytesOfNull", 2, "NOTE", Reader::kByteCount, "0"},
};

// Crosses the drivers with the cases, so a new row in kReaderCases runs on each driver.
INSTANTIATE_TEST_SUITE_P(Cases, FieldReader,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kReaderCases)),
                         CaseOnDriver<ReaderCase>);

class LongFieldReader : public ::testing::TestWithParam<TestDriver> {
protected:
    void SetUp() override { connected = Connected(GetParam()); }

    std::unique_ptr<ConnectedDataAccess> connected;
};

// The note is 500 times ten letters plus one byte beyond ASCII, 5001 in all. A reader that cut the
// value at a buffer's end, or turned the last character into two bytes, would fail the comparison.
TEST_P(LongFieldReader, ReadsTheWholeNote)
{
    if (!connected) {
        return;
    }
    ODBCDataAccess& db = *connected->db;
    ASSERT_EQ(0, db.RunQuery("SELECT NOTE FROM VALUE_SAMPLES WHERE ID = 6"));
    ASSERT_TRUE(db.GetFirstRecord());
    ODBCTable table("VALUE_SAMPLES", "VALUE_SAMPLES", "");
    // The position is 0 because NOTE is the sole column selected here; in the SELECT of the other
    // test it is 2.
    ODBCField note(&table, "NOTE", 0);
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        expected += "abcdefghij";
    }
    expected += "\xE9";
    EXPECT_EQ(expected, ToStd(db.GetFieldText(&note)));
    // The length comes from the buffer, so this also shows that no terminating zero is counted.
    const XByteBuffer bytes = db.GetFieldByteArray(&note);
    EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(bytes.data), bytes.length));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LongFieldReader, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
