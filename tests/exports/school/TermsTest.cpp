// Terms: the term dates taken from the segment flags through the segment
// date lookups, and the term lookup the terms file fills for the meetings.
#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/FormatterBench.h"
#include "support/TestSupport.h"

namespace {

const char* const kFlagColumns[12] = {"S1_CD", "S2_CD", "S3_CD", "S4_CD",  "S5_CD",  "S6_CD",
                                      "S7_CD", "S8_CD", "S9_CD", "S10_CD", "S11_CD", "S12_CD"};

// Segment n runs from n September to n June; segment 2 has no begin date
// and segment 12 no dates at all.
void FillSegmentDates(ExpEngine& engine)
{
    for (int n = 1; n <= 11; ++n) {
        char begin[16];
        char end[16];
        std::snprintf(begin, sizeof begin, "%02d/09/2025", n);
        std::snprintf(end, sizeof end, "%02d/06/2026", n);
        engine.segmentBeginLUT.Add(std::to_string(n).c_str(), n == 2 ? "" : begin);
        engine.segmentEndLUT.Add(std::to_string(n).c_str(), end);
    }
}

struct SegmentCase {
    const char* name;
    std::array<const char*, 12> flags;  // null: NULL in the row
    const char* start;
    const char* end;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* Y = "Y";
constexpr const char* N = "N";

const SegmentCase kSegmentCases[] = {
    {"FirstTwoSegments", {Y, Y, N, N, N, N, N, N, N, N, N, N}, "01/09/2025", "02/06/2026"},
    {"OneSegmentGivesBothDates", {Y, N, N, N, N, N, N, N, N, N, N, N}, "01/09/2025", "01/06/2026"},
    {"SegmentsBetweenAreNotExamined", {N, N, Y, N, N, N, Y, N, N, N, N, N}, "03/09/2025", "07/06/2026"},
    {"PaddedFlagCounts", {N, N, N, N, " Y ", N, N, N, N, N, N, N}, "05/09/2025", "05/06/2026"},
    {"LowerCaseYesAndOneDoNotCount", {"y", "Yes", "1", "YY", nullptr, N, N, N, N, N, N, N}, "", ""},
    {"AllNull", {}, "", ""},
    {"SegmentWithoutDates", {N, N, N, N, N, N, N, N, N, N, N, Y}, "", ""},
    {"LastSegmentWithoutDates", {N, N, N, N, N, N, N, N, N, N, Y, Y}, "11/09/2025", ""},
    {"SegmentWithoutBeginDate", {N, Y, N, N, N, N, N, N, N, N, N, N}, "", "02/06/2026"},
};

class TermDates : public ::testing::TestWithParam<SegmentCase> {};

// Both formatters read the twelve flag references, never their own column.
TEST_P(TermDates, ComeFromTheFirstAndLastFlaggedSegment)
{
    const SegmentCase& c = GetParam();
    FormatterBench bench(std::vector<std::string>(std::begin(kFlagColumns), std::end(kFlagColumns)));
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow(std::vector<const char*>(c.flags.begin(), c.flags.end()));
    FillSegmentDates(bench.Engine());
    const auto pointAtFlags = [](ExpEngine& e, ExportPlan& p) {
        for (int i = 0; i < 12; ++i) {
            e.termSegmentFields[i] = p.Field("FORMAT_CASES", kFlagColumns[i]);
        }
    };
    EXPECT_EQ(std::vector<std::string>{c.start},
              bench.Run("S1_CD", Formatter(&ExpEngine::TermStartFromSegments), pointAtFlags));
    EXPECT_EQ(std::vector<std::string>{c.end}, bench.Run("S2_CD", Formatter(&ExpEngine::TermEndFromSegments), pointAtFlags));
}

INSTANTIATE_TEST_SUITE_P(Cases, TermDates, ::testing::ValuesIn(kSegmentCases),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// The newer layout's plan points no reference at a flag: its dates are
// empty whatever the column holds.
TEST(TermDatesWithoutFlagReferences, AreEmpty)
{
    FormatterBench bench({"ALL_SEGMENTS"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"Y"});
    bench.AddRow({"YYNNNNNNNNNN"});
    FillSegmentDates(bench.Engine());
    EXPECT_EQ((std::vector<std::string>{"", ""}), bench.Run("ALL_SEGMENTS", Formatter(&ExpEngine::TermStartFromSegments)));
    EXPECT_EQ((std::vector<std::string>{"", ""}), bench.Run("ALL_SEGMENTS", Formatter(&ExpEngine::TermEndFromSegments)));
}

// The term lookup as the terms file of the sample fills it: term id to
// term key on the newer layout, nothing on the older.
struct TermLookupCase {
    const char* name;
    SampleLayout layout;
    std::vector<std::string> entries;  // "key=value", in key order
};

void PrintTo(const TermLookupCase& c, std::ostream* os) { *os << c.name; }

const TermLookupCase kTermLookupCases[] = {
    // 6105 is the other school's term, 6106 last year's.
    {"NewLayoutMapsIdsToKeys", SampleLayout::kNew, {"6101=S1", "6102=S2", "6103=FY", "6104="}},
    {"OldLayoutFillsNothing", SampleLayout::kOld, {}},
};

class TermLookup : public ::testing::TestWithParam<std::tuple<TestDriver, TermLookupCase>> {};

TEST_P(TermLookup, IsFilledWhileTheTermsAreWritten)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    ScopedTempDir out;
    ASSERT_TRUE(engine.SetTDEFolder(QString::fromStdString(out.Path())));
    engine.CreateTerms();

    std::vector<std::string> entries;
    for (int i = 0; i < engine.termLUT.Count(); ++i) {
        entries.push_back(ToStd(engine.termLUT.At(i).key) + "=" + ToStd(engine.termLUT.At(i).value));
    }
    EXPECT_EQ(c.entries, entries);
    EXPECT_EQ("6999", ToStd(engine.termLUT.Lookup("6999"))) << "an unknown id passes";
    EXPECT_FALSE(ReadFileBytes(out / "Terms.tef").empty());
    EXPECT_EQ(nullptr, engine.termIdField);
    EXPECT_EQ(nullptr, engine.termKeyField);
    for (ODBCField* flag : engine.termSegmentFields) {
        EXPECT_EQ(nullptr, flag);
    }
}

std::string TermLookupName(const ::testing::TestParamInfo<std::tuple<TestDriver, TermLookupCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, TermLookup,
                         ::testing::Combine(::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                                            ::testing::ValuesIn(kTermLookupCases)),
                         TermLookupName);

}  // namespace
