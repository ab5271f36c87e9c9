// The lunch-status lookup, filled while the year's status codes are written,
// and the student lunch file that reads it. Both drivers.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

struct StatusCase {
    const char* name;
    const char* key;
    const char* code;  // null: not in the lookup
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const StatusCase kStatusCases[] = {
    {"Free", "44001", "F"},
    {"Reduced", "44002", "R"},
    {"WithoutCategory", "44003", "P"},
    {"WithoutCode", "44005", ""},
    {"LastYearsCode", "44004", nullptr},
    {"UnknownKey", "44999", nullptr},
};

// The status codes written once per driver for the whole suite; the cases
// only read the lookup they filled.
class LunchStatusLookup : public ::testing::TestWithParam<std::tuple<TestDriver, StatusCase>> {
protected:
    static EngineOnSample* Written(TestDriver driver)
    {
        auto& slot = written_[driver];
        if (!slot) {
            slot = MakeEngine({driver, SampleLayout::kNew});
            if (slot) {
                EXPECT_TRUE(slot->PrepareRun());
                slot->engine.BuildLUTs();
                EXPECT_TRUE(slot->engine.SetTDEFolder(QString::fromStdString(dir_->Path())));
                slot->engine.CreateFOOD_STATUS();
            }
        }
        return slot.get();
    }

    static void SetUpTestSuite() { dir_ = std::make_unique<ScopedTempDir>(); }
    static void TearDownTestSuite()
    {
        written_.clear();
        dir_.reset();
    }

private:
    static std::map<TestDriver, std::unique_ptr<EngineOnSample>> written_;
    static std::unique_ptr<ScopedTempDir> dir_;
};

std::map<TestDriver, std::unique_ptr<EngineOnSample>> LunchStatusLookup::written_;
std::unique_ptr<ScopedTempDir> LunchStatusLookup::dir_;

TEST_P(LunchStatusLookup, HoldsTheYearsCodesByKey)
{
    const auto& [driver, c] = GetParam();
    EngineOnSample* sample = Written(driver);
    if (sample == nullptr) {
        return;
    }
    const XString* code = sample->engine.lunchStatusLUT.Find(c.key);
    if (c.code == nullptr) {
        EXPECT_EQ(nullptr, code) << ToStd(*code);
    } else {
        ASSERT_NE(nullptr, code);
        EXPECT_EQ(c.code, ToStd(*code));
    }
    EXPECT_EQ(nullptr, sample->engine.lunchStatusIdField);
    EXPECT_EQ(nullptr, sample->engine.lunchStatusCodeField);
}

std::string StatusCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, StatusCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, LunchStatusLookup,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kStatusCases)),
                         StatusCaseName);

// The lines of a data file in byte order: lines of one student come in the
// database's order.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class StudentLunchCodes : public ::testing::TestWithParam<TestDriver> {};

// When the status codes could not be written the lookup stays empty: the
// applied-for status goes out as its raw key, like the current one.
TEST_P(StudentLunchCodes, ShowRawKeysWithoutTheStatusCodes)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir dir;
    ASSERT_TRUE(sample->PrepareExports(dir.Path()));
    ExpEngine& engine = sample->engine;

    engine.CreateStudentLunchCodes();

    EXPECT_EQ((std::vector<std::string>{
                  "1001\t44001\t44001\tN\t\t10/09/2025\r",
                  "1001\t44003\t44002\tY\t31/12/2025\t01/10/2025\r",
                  "1002\t44001\t44001\tN\t\t10/09/2025\r",
                  "1003\t44003\t44002\tY\t31/12/2025\t01/10/2025\r",
                  "1006\t44999\t44999\tY\t27/02/2026\t\r",
                  "1012\t44005\t44005\t\t\t\r",
              }),
              SortedLines(ReadFileBytes(dir / "StuLunchCodes.tef")));
    EXPECT_EQ(nullptr, engine.studentKeyField);
}

INSTANTIATE_TEST_SUITE_P(Sample, StudentLunchCodes, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
