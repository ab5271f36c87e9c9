// The lookup build on the sample database: every builder's table, in both
// layouts and on both drivers, the build's progress and its guards.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "dataaccess/JobLog.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// Checks what ExpEngine::BuildLUTs leaves behind on the sample database. LookupBuild keeps one
// built engine per pair of driver and layout and checks a single entry in one of its tables per
// case. LookupBuildRun makes a fresh engine per test, since it watches the build itself: the
// progress texts, the lines logged for skipped builders, and the tables after a second build. The
// last test changes the engine so that the build must end with an exception. Throughout,
// PrepareRun has to come before BuildLUTs.
constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

// One entry a builder must (value) or must not (null) have made.
struct LutCase {
    // Becomes part of the test's name, so it must be unique in the array and hold only characters
    // that GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    SampleLayout layout;
    // A pointer to member, so the array can name a table before an engine exists; the test applies
    // it to the engine that fits the case.
    LookupTable ExpEngine::*table;
    // Written as the layout keys its rows: student "1001" of the new layout is looked up as
    // "S1001" in the old one, and locker "501" as "L-12".
    const char* key;
    // Null and "" differ: null says the key must be absent, "" says the entry must be there with
    // an empty value, as for locker "504", which has neither number nor description.
    const char* value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LutCase.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const LutCase& c, std::ostream* os) { *os << c.name; }

constexpr SampleLayout kNew = SampleLayout::kNew;
constexpr SampleLayout kOld = SampleLayout::kOld;

// Expected values are bytes in code page 1252, so "\xFC" is one character, and one outside the
// page is expected as "?". "Fran\xE7" "ais" is split in two because a hex escape takes in each hex
// digit that follows: unsplit, the "a" would be read as part of the escape. When adding a case,
// give both the key and the value in the form of the layout named.
const LutCase kLutCases[] = {
    // Included students: active 'A' (trimmed) at the school in the year.
    {"IncludedActive", kNew, &ExpEngine::includedStudentsLUT, "1001", ""},
    {"IncludedPaddedStatus", kNew, &ExpEngine::includedStudentsLUT, "1006", ""},
    {"IncludedOneOfTwoRecordsActive", kNew, &ExpEngine::includedStudentsLUT, "1008", ""},
    {"IncludedWithoutName", kNew, &ExpEngine::includedStudentsLUT, "1012", ""},
    {"NotIncludedInactive", kNew, &ExpEngine::includedStudentsLUT, "1005", nullptr},
    {"NotIncludedLowerCaseStatus", kNew, &ExpEngine::includedStudentsLUT, "1007", nullptr},
    {"NotIncludedOtherSchool", kNew, &ExpEngine::includedStudentsLUT, "1009", nullptr},
    {"NotIncludedOtherYear", kNew, &ExpEngine::includedStudentsLUT, "1010", nullptr},
    {"OldIncludedActive", kOld, &ExpEngine::includedStudentsLUT, "S1001", ""},
    {"OldIncludedPaddedStatus", kOld, &ExpEngine::includedStudentsLUT, "S1006", ""},
    {"OldNotIncludedInactive", kOld, &ExpEngine::includedStudentsLUT, "S1005", nullptr},
    {"OldNotIncludedOtherYear", kOld, &ExpEngine::includedStudentsLUT, "S1010", nullptr},
    {"StudentNameFull", kNew, &ExpEngine::studentNameLUT, "1001", "Ashford, Mia Rose"},
    {"StudentNameApostrophe", kNew, &ExpEngine::studentNameLUT, "1002", "O'Neill, Liam"},
    {"StudentNameCp1252", kNew, &ExpEngine::studentNameLUT, "1003", "M\xFCller, Zo\xEB \xC5ngstr\xF6m"},
    {"StudentNameOutsideCp1252", kNew, &ExpEngine::studentNameLUT, "1004", "Nowak, ?ukasz"},
    {"StudentNameTabRemovedLineBreakKept", kNew, &ExpEngine::studentNameLUT, "1011", "HughesSmith, Anna\nMaria"},
    // Every school of the database, by key; by number where there is no key.
    {"SchoolNameAndNumber", kNew, &ExpEngine::schoolLUT, "1", "Harbour View Primary (042)"},
    {"SchoolInactiveToo", kNew, &ExpEngine::schoolLUT, "3", "Old Mill School (215)"},
    {"SchoolApostrophe", kNew, &ExpEngine::schoolLUT, "4", "O'Brien Academy (O'B)"},
    {"SchoolWithoutName", kNew, &ExpEngine::schoolLUT, "6", "(901)"},
    {"OldSchoolByNumber", kOld, &ExpEngine::schoolLUT, "042", "Harbour View Primary"},
    {"GradeLevel", kNew, &ExpEngine::gradeLevelLUT, "601", "Grade 1 (01)"},
    {"GradeLevelWithoutDescription", kNew, &ExpEngine::gradeLevelLUT, "602", "(02)"},
    {"GradeLevelWithoutCode", kNew, &ExpEngine::gradeLevelLUT, "603", nullptr},
    {"GradeLevelOtherSchool", kNew, &ExpEngine::gradeLevelLUT, "604", nullptr},
    {"GradeLevelOtherYear", kNew, &ExpEngine::gradeLevelLUT, "605", nullptr},
    {"Ethnic", kNew, &ExpEngine::ethnicLUT, "1", "Hispanic or Latino (H)"},
    {"EthnicCodeOnly", kNew, &ExpEngine::ethnicLUT, "3", "(B)"},
    {"EthnicWithoutCode", kNew, &ExpEngine::ethnicLUT, "4", nullptr},
    {"EthnicKeysAreText", kNew, &ExpEngine::ethnicLUT, "10", "Asian (A)"},
    {"OldEthnicByCode", kOld, &ExpEngine::ethnicLUT, "H", "Hispanic or Latino (H)"},
    {"EducationLevel", kNew, &ExpEngine::educationLevelLUT, "2", "Bachelor's degree (BA)"},
    {"EducationLevelCodeOnly", kNew, &ExpEngine::educationLevelLUT, "3", "(PHD)"},
    {"OldEducationLevelFromOlderTable", kOld, &ExpEngine::educationLevelLUT, "HS", "High school (HS)"},
    {"Language", kNew, &ExpEngine::languageLUT, "3", "Fran\xE7" "ais (FRA)"},
    {"LanguageWithoutCode", kNew, &ExpEngine::languageLUT, "4", nullptr},
    {"LanguageKeyOfCode", kNew, &ExpEngine::languageCodeLUT, "ENG", "1"},
    {"OldLanguageByCode", kOld, &ExpEngine::languageLUT, "SPA", "Spanish (SPA)"},
    {"OldLanguageKeyIsCode", kOld, &ExpEngine::languageCodeLUT, "ENG", "ENG"},
    {"Locker", kNew, &ExpEngine::lockerLUT, "501", "East hall (L-12)"},
    {"LockerNumberOnly", kNew, &ExpEngine::lockerLUT, "502", "(L-13)"},
    {"LockerDescriptionOnly", kNew, &ExpEngine::lockerLUT, "503", "Gym"},
    {"LockerWithNeither", kNew, &ExpEngine::lockerLUT, "504", ""},
    {"LockerOtherSchool", kNew, &ExpEngine::lockerLUT, "505", nullptr},
    {"LockerComboCurrentThird", kNew, &ExpEngine::lockerComboLUT, "501", "13-24-35"},
    {"LockerComboNoCurrent", kNew, &ExpEngine::lockerComboLUT, "502", ""},
    {"LockerComboBeyondFive", kNew, &ExpEngine::lockerComboLUT, "503", ""},
    {"LockerComboFifth", kNew, &ExpEngine::lockerComboLUT, "504", "55-66-77"},
    {"OldLockerByNumber", kOld, &ExpEngine::lockerLUT, "L-12", "East hall"},
    {"OldLockerComboFirst", kOld, &ExpEngine::lockerComboLUT, "L-12", "11-22-33"},
    {"OldLockerOtherSchool", kOld, &ExpEngine::lockerLUT, "H-01", nullptr},
    {"Homeroom", kNew, &ExpEngine::homeroomLUT, "701", "Room 12 (7B)"},
    {"HomeroomWithoutLocation", kNew, &ExpEngine::homeroomLUT, "702", "(8A)"},
    {"HomeroomWithoutName", kNew, &ExpEngine::homeroomLUT, "703", nullptr},
    {"ClusterCode", kNew, &ExpEngine::clusterCodeLUT, "801", "Science and technology (STEM)"},
    {"ClusterOtherSchool", kNew, &ExpEngine::clusterCodeLUT, "803", nullptr},
    {"ProgramCode", kNew, &ExpEngine::programCodeLUT, "902", "Gifted and talented (GT)"},
    {"ProgramOtherYear", kNew, &ExpEngine::programCodeLUT, "903", nullptr},
    {"AdvancedPlacement", kNew, &ExpEngine::advancedPlacementLUT, "951", "AP Calculus (APC)"},
    {"AdvancedPlacementWithoutCode", kNew, &ExpEngine::advancedPlacementLUT, "952", nullptr},
    {"ZipCode", kNew, &ExpEngine::zipCodeLUT, "5001", "02134"},
    {"ZipCity", kNew, &ExpEngine::zipCityLUT, "5001", "Allston"},
    {"ZipEmptyCity", kNew, &ExpEngine::zipCityLUT, "5002", ""},
    {"ZipEmptyState", kNew, &ExpEngine::zipStateLUT, "5003", ""},
    {"OldZipByCode", kOld, &ExpEngine::zipCodeLUT, "02134", "02134"},
    {"OldZipCityByCode", kOld, &ExpEngine::zipCityLUT, "10001", "New York"},
    {"StaffFullName", kNew, &ExpEngine::staffLUT, "4001", "Dr. Eleanor May Whitfield"},
    {"StaffPrefixAndSuffix", kNew, &ExpEngine::staffLUT, "4002", "Mr. Daniel Okafor Jr."},
    {"StaffAssignedTwice", kNew, &ExpEngine::staffLUT, "4003", "Sofia Lindqvist"},
    {"StaffWithoutName", kNew, &ExpEngine::staffLUT, "4004", ""},
    {"StaffOtherSchool", kNew, &ExpEngine::staffLUT, "4005", nullptr},
    {"StaffOtherYear", kNew, &ExpEngine::staffLUT, "4006", nullptr},
    {"OldStaff", kOld, &ExpEngine::staffLUT, "T01", "Dr. Eleanor May Whitfield"},
    {"OldStaffOtherSchool", kOld, &ExpEngine::staffLUT, "T05", nullptr},
    {"StaffType", kNew, &ExpEngine::staffTypeLUT, "4201", "Teacher (TCH)"},
    {"StaffTypeCodeOnly", kNew, &ExpEngine::staffTypeLUT, "4202", "(T1)"},
    {"StaffTypeWithoutCode", kNew, &ExpEngine::staffTypeLUT, "4203", nullptr},
    {"Department", kNew, &ExpEngine::departmentLUT, "4301", "Mathematics (MATH)"},
    {"DepartmentWithoutCode", kNew, &ExpEngine::departmentLUT, "4302", "Languages"},
    {"DepartmentOtherSchool", kNew, &ExpEngine::departmentLUT, "4303", nullptr},
    {"OldDepartmentDescriptionAlone", kOld, &ExpEngine::departmentLUT, "MATH", "Mathematics"},
    {"OldDepartmentWithoutDescription", kOld, &ExpEngine::departmentLUT, "ART", ""},
    {"OldDepartmentOtherSchool", kOld, &ExpEngine::departmentLUT, "SCI", nullptr},
    {"TeacherType", kNew, &ExpEngine::teacherTypeLUT, "4401", "Full time"},
    {"TeacherTypeWithoutDescription", kNew, &ExpEngine::teacherTypeLUT, "4402", ""},
    {"OldTeacherTypeByCode", kOld, &ExpEngine::teacherTypeLUT, "PT", "Part time"},
    {"SegmentBegin", kNew, &ExpEngine::segmentBeginLUT, "1", "03/09/2025"},
    {"SegmentWithoutBegin", kNew, &ExpEngine::segmentBeginLUT, "4", ""},
    {"SegmentEnd", kNew, &ExpEngine::segmentEndLUT, "4", "19/06/2026"},
    {"OldSegmentBeginOfSchool", kOld, &ExpEngine::segmentBeginLUT, "1", "03/09/2025"},
    {"OldSegmentWithoutBegin", kOld, &ExpEngine::segmentBeginLUT, "2", ""},
    {"OldSegmentEnd", kOld, &ExpEngine::segmentEndLUT, "2", "19/06/2026"},
    {"Relation", kNew, &ExpEngine::relationLUT, "5101", "Mother"},
    {"RelationWithoutDescription", kNew, &ExpEngine::relationLUT, "5103", ""},
    {"OldRelationByCode", kOld, &ExpEngine::relationLUT, "FA", "Father"},
    {"AttendanceDetail", kNew, &ExpEngine::attendanceDetailLUT, "9101", "9201"},
    {"AttendanceDetailWithoutReason", kNew, &ExpEngine::attendanceDetailLUT, "9102", ""},
    {"IncidentLocation", kNew, &ExpEngine::incidentLocationLUT, "7001", "Playground"},
    {"IncidentLocationWithoutDescription", kNew, &ExpEngine::incidentLocationLUT, "7002", ""},
    {"IncidentLocationOtherSchool", kNew, &ExpEngine::incidentLocationLUT, "7003", nullptr},
    {"OldIncidentLocationByCode", kOld, &ExpEngine::incidentLocationLUT, "PLAY", "Playground"},
    {"InfractionContext", kNew, &ExpEngine::infractionContextLUT, "7101", "During class"},
    {"InfractionContextOtherYear", kNew, &ExpEngine::infractionContextLUT, "7102", nullptr},
    {"OldInfractionContextByCode", kOld, &ExpEngine::infractionContextLUT, "CLS", "During class"},
    {"AlcoholDrugType", kNew, &ExpEngine::alcoholDrugTypeLUT, "7201", "Non-Alcoholic Beverage"},
    {"AlcoholDrugTypeWithoutDescription", kNew, &ExpEngine::alcoholDrugTypeLUT, "7203", ""},
    {"OldAlcoholDrugTypeOfSchool", kOld, &ExpEngine::alcoholDrugTypeLUT, "BEER", "Alcohol"},
    {"OldAlcoholDrugTypeOtherSchool", kOld, &ExpEngine::alcoholDrugTypeLUT, "MJ", nullptr},
    {"WeaponType", kNew, &ExpEngine::weaponTypeLUT, "7301", "Knife"},
    {"WeaponTypeOtherSchool", kNew, &ExpEngine::weaponTypeLUT, "7302", nullptr},
    {"OldWeaponTypeOfYear", kOld, &ExpEngine::weaponTypeLUT, "KN", "Knife"},
    {"OldWeaponTypeOtherYear", kOld, &ExpEngine::weaponTypeLUT, "BB", nullptr},
    {"BusRouteStop", kNew, &ExpEngine::busRouteLUT, "8101",
     "12: North loop route: R1; 07:40 : Elm Street (S1); distance: 2.5; rotation A"},
    {"BusRouteStopCodeOnly", kNew, &ExpEngine::busRouteLUT, "8102", "12: North loop route: R1;  (S2)"},
    {"BusRouteWithoutDescription", kNew, &ExpEngine::busRouteLUT, "8103", "14:  route: R2; Quarry Road (S7); distance: 4"},
    {"BusRouteOtherSchool", kNew, &ExpEngine::busRouteLUT, "8104", nullptr},
    {"GradeCommentEnglish", kNew, &ExpEngine::gradeCommentLUT, "8501", "Works hard"},
    {"GradeCommentSpanishOnly", kNew, &ExpEngine::gradeCommentLUT, "8502", nullptr},
    {"GradeCommentWithoutDescription", kNew, &ExpEngine::gradeCommentLUT, "8503", ""},
};

// One built engine per driver and layout for the whole suite: the cases
// only read its tables.
class LookupBuild : public ::testing::TestWithParam<std::tuple<TestDriver, LutCase>> {
protected:
    // Builds on first use and hands out the same engine afterwards, so the many cases of one
    // driver and layout share a single build. This holds only as long as no case changes the
    // engine. Gives null when MakeEngine made no sample.
    static EngineOnSample* Built(TestDriver driver, SampleLayout layout)
    {
        // The index operator adds an empty slot for a new pair, and the reference lets the lines
        // below fill it in place. If MakeEngine gives null the slot stays empty, and the next case
        // of that pair tries again.
        auto& slot = built_[{driver, layout}];
        if (!slot) {
            slot = MakeEngine({driver, layout});
            if (slot) {
                // EXPECT rather than ASSERT, because ASSERT returns without a value and would not
                // compile in a function that returns a pointer. A failure is therefore reported in
                // the case that triggered the build, and the build is still tried.
                EXPECT_TRUE(slot->PrepareRun());
                slot->engine.BuildLUTs();
            }
        }
        // The map keeps ownership; the pointer is good until TearDownTestSuite clears the map.
        return slot.get();
    }

    // Runs after the last case of the suite and destroys the engines there, rather than during the
    // destruction of static objects at program exit.
    static void TearDownTestSuite() { built_.clear(); }

private:
    // Static because GoogleTest makes a new fixture object for each case; an ordinary member would
    // be lost between cases and each would build again.
    static std::map<std::pair<TestDriver, SampleLayout>, std::unique_ptr<EngineOnSample>> built_;
};

std::map<std::pair<TestDriver, SampleLayout>, std::unique_ptr<EngineOnSample>> LookupBuild::built_;

// Checks one key in one table. A case with a null value also pins down the fallback: Find gives
// null while Lookup gives the key back.
TEST_P(LookupBuild, HoldsWhatTheSampleGives)
{
    const auto& [driver, c] = GetParam();
    EngineOnSample* sample = Built(driver, c.layout);
    // Without a sample there is nothing to check, so the case ends here.
    if (sample == nullptr) {
        return;
    }
    // Picks the table the case names: with &ExpEngine::schoolLUT this is sample->engine.schoolLUT.
    const LookupTable& table = sample->engine.*(c.table);
    const XString* value = table.Find(c.key);
    if (c.value == nullptr) {
        // The streamed text is evaluated only when the check fails, that is when value is not
        // null, so the dereference never meets a null pointer.
        EXPECT_EQ(nullptr, value) << ToStd(*value);
        // For key "1005" of the included students, Lookup must give "1005". A caller of Lookup
        // alone cannot tell a miss from an entry whose value equals its key, as with "ENG" in the
        // old layout; Find can.
        EXPECT_EQ(c.key, ToStd(table.Lookup(c.key))) << "a miss gives the text itself";
    } else {
        // ASSERT, as the next line dereferences the pointer; EXPECT would carry on and crash on a
        // missing entry.
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(c.value, ToStd(*value));
    }
}

// Adds the driver to the case name, because each case runs once per driver and GoogleTest demands
// distinct names within a suite.
std::string LutCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, LutCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

// Combine gives the full product of drivers and cases, so an entry added to kLutCases is tested on
// both drivers with no further change.
INSTANTIATE_TEST_SUITE_P(Sample, LookupBuild,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kLutCases)),
                         LutCaseName);

// The builders' titles in the order they run, without the "Reading " and "..." that the test puts
// around them. The order counts, as the whole list is compared at once; a new, removed or moved
// builder needs the same change here.
const char* const kBuildTitles[] = {
    "Student Inclusion",     "School LUT",           "Grade Level LUT",      "Ethnic LUT",
    "EducationLevel LUT",    "Language LUT",         "Locker LUT",           "Homeroom LUT",
    "ClusterCode LUT",       "ProgramCode LUT",      "Advanced Placement LUT", "Zip LUT",
    "Staff LUT",             "StaffType LUT",        "Department LUT",       "Teacher Type LUT",
    "Semester Dates",        "Relation LUT",         "Attendance Detail LUT", "Incident Location LUT",
    "Infraction Context LUT", "Alcohol Drug Type LUT", "Weapon Type LUT",     "Bus Route LUT",
    "Grade Comments LUT",
};

// One whole build: the sample it runs on and what it must log. The progress texts are not part of
// a case, since they must be the same for each of them.
struct BuildCase {
    const char* name;
    SampleLayout layout;
    // Passed to MakeEngine to choose a changed sample; null asks for the plain one.
    const char* variant;
    // The guard lines (level 7, in order) and the notes the build must log.
    std::vector<std::pair<std::string, std::string>> failures;
    // Looked for one at a time, so unlike the failures their order does not matter, and other log
    // lines may stand between them.
    std::vector<std::string> notes;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// The failures must be complete, not just a selection: the old layout logs eight, and without its
// optional tables a ninth, for the semester dates, between staff types and attendance details. A
// missing table need not be a failure: without GRADE_LEVEL the builder only leaves a note, so the
// new layout without optional tables still expects an empty list of failures.
const BuildCase kBuildCases[] = {
    {"NewLayout", kNew, nullptr, {}, {}},
    {"OldLayout",
     kOld,
     nullptr,
     {{"ExpEngine::BuildHomeroomLUT", "Problem Creating Homeroon LUT, skipping..."},
      {"ExpEngine::BuildClusterCodeLUT", "Problem Creating Cluster Code LUT, skipping..."},
      {"ExpEngine::BuildProgramCodeLUT", "Problem Creating Program Code LUT, skipping..."},
      {"ExpEngine::BuildAdvancedPlacementLUT", "Problem Creating Advanced Placement LUT, skipping..."},
      {"ExpEngine::BuildStaffTypeLUT", "Problem Creating Staff Type LUT, skipping..."},
      {"ExpEngine::BuildAttendanceDetailLUT", "Problem Creating Attendance Detail LUT, skipping..."},
      {"ExpEngine::BuildBusRouteDetail", "Problem Creating Bus Route LUT, skipping..."},
      {"ExpEngine::Build_GRADE_COMMENT_LANG_LUT", "Problem Creating Grade Comment LUT, skipping..."}},
     {"GRADE_LEVEL does not exist, skipping Grade Level LUT"}},
    {"NewLayoutWithoutOptionalTables", kNew, "new-without-optional", {},
     {"GRADE_LEVEL does not exist, skipping Grade Level LUT", "Table does not exist : TEACHER_TYPE"}},
    {"OldLayoutWithoutOptionalTables",
     kOld,
     "old-without-optional",
     {{"ExpEngine::BuildHomeroomLUT", "Problem Creating Homeroon LUT, skipping..."},
      {"ExpEngine::BuildClusterCodeLUT", "Problem Creating Cluster Code LUT, skipping..."},
      {"ExpEngine::BuildProgramCodeLUT", "Problem Creating Program Code LUT, skipping..."},
      {"ExpEngine::BuildAdvancedPlacementLUT", "Problem Creating Advanced Placement LUT, skipping..."},
      {"ExpEngine::BuildStaffTypeLUT", "Problem Creating Staff Type LUT, skipping..."},
      {"ExpEngine::Build_SEMESTER_DATE_LUT", "Problem Creating Semester Date LUT, skipping..."},
      {"ExpEngine::BuildAttendanceDetailLUT", "Problem Creating Attendance Detail LUT, skipping..."},
      {"ExpEngine::BuildBusRouteDetail", "Problem Creating Bus Route LUT, skipping..."},
      {"ExpEngine::Build_GRADE_COMMENT_LANG_LUT", "Problem Creating Grade Comment LUT, skipping..."}},
     {"Table does not exist : TCH_TYPE", "Primary field NULL in XODBC::AddCondition."}},
};

// Keeps no shared engine, unlike LookupBuild: its tests observe or repeat the build, so each needs
// an engine that has not built yet.
class LookupBuildRun : public ::testing::TestWithParam<std::tuple<TestDriver, BuildCase>> {};

// Shows that a builder which fails on a table does not stop those after it: the progress list must
// be full even where eight or nine builders were skipped.
TEST_P(LookupBuildRun, CountsEveryBuilderAndGoesPastFailures)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout}, c.variant);
    if (!sample) {
        return;
    }
    // Done before the signal is connected and the log is made, so that both gather only what the
    // build itself gives.
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    std::vector<std::string> progress;
    // Connected to a plain function object, the signal calls it directly during the emit, so no
    // event loop is needed and the texts are complete when BuildLUTs returns.
    QObject::connect(&engine, &TaskBase::writeProgressIncrement,
                     [&](const QString& text) { progress.push_back(text.toStdString()); });
    JobLog log(engine);
    engine.BuildLUTs();

    std::vector<std::string> expected;
    for (const char* title : kBuildTitles) {
        // The title "School LUT" becomes "Reading School LUT...".
        expected.push_back(std::string("Reading ") + title + "...");
    }
    // Comparing whole lists catches a missing, doubled or misplaced increment, which a mere count
    // could let through.
    EXPECT_EQ(expected, progress) << "one increment per builder, failed or not";
    std::vector<std::pair<std::string, std::string>> failures;
    for (const JobLog::Line& line : log.lines) {
        // A test for the start of the text: rfind with position 0 can match only at the beginning,
        // so a message that has these words further on is passed over.
        if (line.message.rfind("Problem Creating ", 0) == 0) {
            EXPECT_EQ(7, line.level);
            failures.emplace_back(line.method, line.message);
        }
    }
    // Compares method, message and order together. For a case with an empty list this demands that
    // no builder was skipped.
    EXPECT_EQ(c.failures, failures);
    for (const std::string& note : c.notes) {
        EXPECT_TRUE(log.Mentions(note)) << note;
    }
    // The flag must be set even when later builders were skipped, because it tells of the
    // inclusion build alone.
    EXPECT_TRUE(engine.IncludedStudentsBuilt());
    // The engine's field pointers must be null again once the build is over, so that nothing later
    // reads through a field of a finished statement.
    EXPECT_EQ(nullptr, engine.studentKeyField);
    EXPECT_EQ(nullptr, engine.lastNameField);
    EXPECT_EQ(nullptr, engine.lockerComboFields[0]);
}

// A second build on the same engine must neither add to the tables nor lose entries from them.
TEST_P(LookupBuildRun, GivesTheSameTablesWhenRunAgain)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout}, c.variant);
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    // Holds the engine by reference, so each call reads the tables as they are at that moment, and
    // returns copies of the texts that a later build cannot change.
    const auto snapshot = [&engine] {
        std::vector<std::string> entries;
        for (const LookupTable* table : {&engine.includedStudentsLUT, &engine.staffLUT, &engine.zipCityLUT,
                                         &engine.languageCodeLUT, &engine.segmentEndLUT}) {
            for (int i = 0; i < table->Count(); ++i) {
                // Key and value in table order: a city gives "5001=Allston", an included student
                // "1001=" as its value is empty.
                entries.push_back(ToStd(table->At(i).key) + "=" + ToStd(table->At(i).value));
            }
            // Marks the end of a table, so an entry that moved from the end of one to the start of
            // the next would still show as a difference.
            entries.push_back("|");
        }
        return entries;
    };
    engine.BuildLUTs();
    const auto first = snapshot();
    engine.BuildLUTs();
    EXPECT_EQ(first, snapshot());
}

// Same scheme as LutCaseName: the case, then the driver, as each case runs on both.
std::string BuildCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, BuildCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

// Two drivers and four cases give eight combinations, each run through both tests of the suite.
INSTANTIATE_TEST_SUITE_P(Sample, LookupBuildRun,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kBuildCases)),
                         BuildCaseName);

// Without a layout version every two-plan builder fails, the inclusion
// build first. That is no table the source refused: the build ends there,
// and the run with it, rather than going on without its students.
TEST(LookupBuildFailure, EndsAtAFailureTheSourceDidNotRefuse)
{
    auto sample = MakeEngine({TestDriver::kSqlite, kNew});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    // Changed only after PrepareRun has succeeded, so that it is the build, not the preparation,
    // that runs into the lack of a version.
    engine.schemaVersion = "";
    JobLog log(engine);
    try {
        engine.BuildLUTs();
        // Records the failure without leaving the test, so the checks after the handlers still
        // run.
        ADD_FAILURE() << "no exception";
    } catch (const XSourceRefused& e) {
        // Handlers are tried from the top, so a refusal ends up here before the general handler
        // below could accept it; the message alone would not show which kind was thrown.
        ADD_FAILURE() << "taken for a refusal: " << e.what();
    } catch (const XException& e) {
        EXPECT_STREQ("No Version defined, cannot continue", e.what());
    }
    // The flag must stay unset after the failure, so that an unfinished inclusion build is not
    // taken for a finished one.
    EXPECT_FALSE(engine.IncludedStudentsBuilt());
    // The failure is logged at level 3 with its own text, not at level 7 as a skipped builder.
    EXPECT_TRUE(log.Has(3, "No Version defined, cannot continue"));
    EXPECT_FALSE(log.Mentions("Problem Creating Student LUT, skipping..."));
}

}  // namespace
