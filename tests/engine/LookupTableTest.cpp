// The engine's lookup tables: byte-ordered keys, the first entry of a key
// winning, and the text itself for a key that is absent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ExpEngine.h"
#include "engine/LookupTable.h"
#include "support/TestSupport.h"

namespace {

// Checks LookupTable by itself, without a database, along with the engine's JoinNonEmpty and the
// state of a new ExpEngine. Entries go in through Add and are read back by key, with Lookup or
// Find, or by position, with Count and At; the helper here walks the positions to show the order
// the table keeps.
std::vector<std::string> Keys(const LookupTable& table)
{
    std::vector<std::string> keys;
    for (int i = 0; i < table.Count(); ++i) {
        keys.push_back(ToStd(table.At(i).key));
    }
    return keys;
}

TEST(LookupTable, KeepsTheFirstEntryOfAKey)
{
    LookupTable table;
    EXPECT_TRUE(table.Add("K1", "first"));
    // Add tells by its result whether the entry went in; a second value for a key is dropped, not
    // written over the first.
    EXPECT_FALSE(table.Add("K1", "second"));
    EXPECT_EQ("first", ToStd(table.Lookup("K1")));
    EXPECT_EQ(1, table.Count());
}

TEST(LookupTable, OrdersKeysByTheirBytes)
{
    LookupTable table(2);
    // Added out of order on purpose. Keys compare as text, not as numbers, so "10" comes before
    // "2", and the empty key sorts before each ASCII one.
    for (const char* key : {"9", "10", "2", "a1", "A1", "\xE9", ""}) {
        table.Add(key, key);
    }
    // Signed bytes: 0xE9 before every ASCII character; case matters.
    EXPECT_EQ((std::vector<std::string>{"\xE9", "", "10", "2", "9", "A1", "a1"}), Keys(table));
}

TEST(LookupTable, GivesTheTextItselfForAnAbsentKey)
{
    LookupTable table;
    table.Add("K1", "");
    EXPECT_EQ("", ToStd(table.Lookup("K1"))) << "an empty value is a value";
    EXPECT_EQ("K1 ", ToStd(table.Lookup("K1 "))) << "no trimming";
    EXPECT_EQ("k1", ToStd(table.Lookup("k1")));
    EXPECT_EQ(nullptr, table.Find("K2"));
}

TEST(LookupTable, CanBeFilledAgainAfterClearing)
{
    LookupTable table;
    table.Add("K1", "old");
    // Must really drop the entries: as the first one of a key wins, a leftover "old" would keep
    // "new" out.
    table.Clear();
    EXPECT_EQ(0, table.Count());
    table.Add("K1", "new");
    EXPECT_EQ("new", ToStd(table.Lookup("K1")));
}

struct JoinCase {
    const char* name;
    const char* first;
    const char* separator;
    const char* second;
    const char* joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinNonEmpty : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinNonEmpty, LeavesOutEmptyParts)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(c.joined, ToStd(ExpEngine::JoinNonEmpty(c.first, c.separator, c.second)));
}

// Only a part of length zero is left out, together with the separator; a single blank counts as
// text, so " ", "-" and "x" give " -x".
const JoinCase kJoinCases[] = {
    {"BothEmpty", "", ", ", "", ""},
    {"SecondEmpty", "Smith", ", ", "", "Smith"},
    {"FirstEmpty", "", ", ", "Ann", "Ann"},
    {"Both", "Smith", ", ", "Ann", "Smith, Ann"},
    {"BlankIsNotEmpty", " ", "-", "x", " -x"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JoinNonEmpty, ::testing::ValuesIn(kJoinCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST(EngineObject, StartsWithTheRunDefaults)
{
    ExpEngine engine;
    EXPECT_EQ(11, engine.databaseType);
    EXPECT_TRUE(engine.useDistinct);
    EXPECT_TRUE(engine.useAnsiJoins);
    EXPECT_EQ(3, engine.flags);
    EXPECT_EQ("", ToStd(engine.schemaVersion));
    EXPECT_TRUE(engine.schoolStartDate.IsNull());
    EXPECT_EQ(0, engine.customFieldList.Count());
    EXPECT_EQ(nullptr, engine.studentKeyField);
    // Each call moves the number on, so the order of these two lines matters.
    EXPECT_EQ("1", ToStd(engine.FormatRunningNumber()));
    EXPECT_EQ("2", ToStd(engine.FormatRunningNumber()));
    // Without a write the room and bell columns pass their (empty) text.
    EXPECT_EQ("", ToStd(engine.FormatRoomRef()));
    EXPECT_EQ("", ToStd(engine.FormatBellRef()));
}

}  // namespace
