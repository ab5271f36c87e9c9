// The medical files of the newer layout on the sample database, both
// drivers: which alerts and medications are in force on a given day (the
// project's clock sets it), and the note keys of the alert file, which come
// from the run's one counter.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

using Row = std::vector<std::string>;

// The lines of a data file (CR LF) split at the TABs.
std::vector<Row> Rows(const std::string& file)
{
    std::vector<Row> rows;
    const std::string bytes = ReadFileBytes(file);
    for (std::string::size_type start = 0; start < bytes.size();) {
        const auto end = bytes.find("\r\n", start);
        const std::string line = bytes.substr(start, end - start);
        Row row;
        for (std::string::size_type field = 0;;) {
            const auto tab = line.find('\t', field);
            row.push_back(line.substr(field, tab - field));
            if (tab == std::string::npos) {
                break;
            }
            field = tab + 1;
        }
        rows.push_back(row);
        start = end == std::string::npos ? bytes.size() : end + 2;
    }
    return rows;
}

// An engine prepared on the sample's newer layout with its lookups, writing
// into a folder of its own. Puts the tests' today back when it goes.
class PreparedEngine {
public:
    explicit PreparedEngine(TestDriver driver) : sample(MakeEngine({driver, SampleLayout::kNew})) {}
    ~PreparedEngine() { setenv("KORVADEL_TEST_TODAY", kSampleToday, 1); }

    bool Prepare()
    {
        if (!sample || !sample->PrepareRun()) {
            return false;
        }
        sample->engine.SetTDEFolder(QString::fromStdString(dir.Path()));
        sample->engine.BuildLUTs();
        return true;
    }

    std::unique_ptr<EngineOnSample> sample;
    ScopedTempDir dir;
};

// The dated rows of 22-medical-alerts.sql (by their alert text) and of
// 23-medications.sql (by key, with the note each is written with).
const std::vector<std::string> kDatedAlerts = {"Broken arm", "Crutches", "Concussion protocol",
                                               "Field trip medication", "Stomach flu", "Asthma"};
const std::map<std::string, std::string> kDatedMedications = {
    {"31002", "Type: OTC: Ibuprofen; Dosage: 200 mg; Notes: Ended yesterday"},
    {"31004", "Type: Over the counter"},
    {"31005", "Albuterol inhaler; Authorized By: School nurse; Auth on  2026/03/14 0:00:00"},
    {"31007", "Ibuprofen; Dosage: 200 mg"},
    {"31009", "Type: Prescription: Methylphenidate; Allergies: None known; Notes: Give with lunch, never before"},
};

struct DayCase {
    const char* name;
    const char* today;
    std::vector<std::string> alerts;       // in force, by text, sorted
    std::vector<std::string> medications;  // in force, by key
};

// From the day before the first dated row ends to the day after the last
// one starts.
const DayCase kDayCases[] = {
    {"March15", "2026-03-15", {"Asthma", "Broken arm", "Crutches", "Stomach flu"}, {"31002", "31004", "31005"}},
    {"March16", "2026-03-16", {"Asthma", "Concussion protocol", "Crutches", "Stomach flu"},
     {"31004", "31005", "31009"}},
    {"March17", "2026-03-17", {"Asthma", "Concussion protocol", "Field trip medication", "Stomach flu"},
     {"31005", "31007", "31009"}},
    {"March18", "2026-03-18", {"Concussion protocol", "Field trip medication"}, {"31005", "31007"}},
};

// The sorted texts of one column whose value is among the given ones.
std::vector<std::string> Among(const std::vector<Row>& rows, std::size_t column, const std::vector<std::string>& values)
{
    std::vector<std::string> found;
    for (const Row& row : rows) {
        if (std::find(values.begin(), values.end(), row.at(column)) != values.end()) {
            found.push_back(row.at(column));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class InForce : public ::testing::TestWithParam<TestDriver> {};

// A record counts from its start day through its end day; a missing date
// leaves that side open, so undated records count on every day.
TEST_P(InForce, WritesTheRecordsOfTheDay)
{
    PreparedEngine prepared(GetParam());
    if (!prepared.Prepare()) {
        return;
    }
    std::vector<std::string> notes;
    for (const auto& entry : kDatedMedications) {
        notes.push_back(entry.second);
    }
    for (const DayCase& c : kDayCases) {
        SCOPED_TRACE(c.name);
        setenv("KORVADEL_TEST_TODAY", c.today, 1);
        prepared.sample->engine.CreateStudentMedAlerts();
        prepared.sample->engine.CreateSTU_MEDICATION();

        const auto alerts = Rows(prepared.dir / "StuMedAlert.tef");
        EXPECT_EQ(c.alerts, Among(alerts, 2, kDatedAlerts));
        EXPECT_EQ((std::vector<std::string>{"Peanut allergy; EpiPen in the office"}),
                  Among(alerts, 2, {"Peanut allergy; EpiPen in the office"}));

        std::vector<std::string> expected;
        for (const std::string& key : c.medications) {
            expected.push_back(kDatedMedications.at(key));
        }
        std::sort(expected.begin(), expected.end());
        const auto medications = Rows(prepared.dir / "StuMedication.tef");
        EXPECT_EQ(expected, Among(medications, 3, notes));
        EXPECT_EQ(std::vector<std::string>{"5 ml; Freq: Twice a day"},
                  Among(medications, 3, {"5 ml; Freq: Twice a day"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, InForce, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

class NoteKeys : public ::testing::TestWithParam<TestDriver> {};

// Rows the student filter drops take no number, and a second note file
// goes on where the first stopped.
TEST_P(NoteKeys, ContinueTheRunsCounterAcrossFiles)
{
    PreparedEngine prepared(GetParam());
    if (!prepared.Prepare()) {
        return;
    }
    // Active in the database from now on, but not among the run's students.
    prepared.sample->db.Run("UPDATE STU_SCHOOL SET ACTIVE = 'A' WHERE PK_ID = 3005");
    ExpEngine& engine = prepared.sample->engine;
    engine.CreateStudentAlert();
    const auto first = Rows(prepared.dir / "StuAlert.tef");
    engine.CreateStudentAlert();
    const auto second = Rows(prepared.dir / "StuAlert.tef");

    ASSERT_EQ(10u, first.size());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE("1005", first[i].at(0)) << "the student the run does not count";
        EXPECT_EQ(std::to_string(i + 1), first[i].at(1));
        EXPECT_EQ(first[i].at(0), second[i].at(0));
        EXPECT_EQ(std::to_string(first.size() + i + 1), second[i].at(1));
    }
    EXPECT_EQ(nullptr, engine.studentKeyField);
}

INSTANTIATE_TEST_SUITE_P(Sample, NoteKeys, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
