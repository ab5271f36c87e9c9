// The student user-defined fields: StudentCustom.tef and the declarations of
// the engine's own custom-field list, on both layouts and drivers, with a
// user field or the whole source table missing.
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"
#include "writer/SISExpCustomField.h"

namespace {

struct CustomCase {
    const char* name;
    SampleLayout layout;
    const char* setup;  // SQL run once the run's lookups are built, or null
    std::vector<std::string> columns;       // the list's header
    std::vector<std::string> declarations;  // name, title, kind, format; all commented
    const char* data;                       // StudentCustom.tef's first lines; null: no file
};

void PrintTo(const CustomCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kAllColumns = {"StdKey",       "StdUSER_FLD1", "StdUSER_FLD2",
                                              "StdUSER_FLD3", "StdUSER_FLD4", "StdUSER_FLD5"};
const std::vector<std::string> kAllDeclarations = {
    "#customschoolfield USER_FLD1 User Field 1 NOFORMAT", "#customschoolfield USER_FLD2 User Field 2 NOFORMAT",
    "#customschoolfield USER_FLD3 User Field 3 NOFORMAT", "#customschoolfield USER_FLD4 User Field 4 NOFORMAT",
    "#customschoolfield USER_FLD5 User Field 5 NOFORMAT"};

const CustomCase kCustomCases[] = {
    // Students in the run only, each once; all five fields, some, or none.
    {"NewLayout", SampleLayout::kNew, nullptr, kAllColumns, kAllDeclarations,
     "1001\tBus pass\tChoir\tLeft-handed\tTwin\tLocker 14\r\n"
     "1002\t\tChess club\t\tO'Hara house\t\r\n"
     "1003\t\t\tLate buspass\t\t\r\n"
     "1004\t\t\t\t\t\r\n"},
    {"NewLayoutWithoutUserField3", SampleLayout::kNew, "ALTER TABLE STU_BASE DROP COLUMN USER_FLD3",
     {"StdKey", "StdUSER_FLD1", "StdUSER_FLD2", "StdUSER_FLD4", "StdUSER_FLD5"},
     {kAllDeclarations[0], kAllDeclarations[1], kAllDeclarations[3], kAllDeclarations[4]},
     "1001\tBus pass\tChoir\tTwin\tLocker 14\r\n"},
    {"NewLayoutWithoutSourceTable", SampleLayout::kNew, "DROP TABLE STU_BASE", {}, {}, nullptr},
    // Every school record of a student in the run: two whose fields differ
    // give two lines, two that agree one.
    {"OldLayout", SampleLayout::kOld, nullptr, kAllColumns, kAllDeclarations,
     "S1001\tBus pass\tChoir\tLeft-handed\tTwin\tLocker 14\r\n"
     "S1001\tOld bus pass\t\t\t\t\r\n"
     "S1002\t\tChess club\t\tO'Hara house\t\r\n"
     "S1003\t\t\t\t\t\r\n"},
    {"OldLayoutWithoutSourceTable", SampleLayout::kOld, "DROP TABLE STU_SCH", {}, {}, nullptr},
};

std::vector<std::string> Columns(const SISExpCustomFieldList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.header.fields.Count(); ++i) {
        names.push_back(ToStd(list.header.fields.Get<SISExpHeaderField>(i)->name));
    }
    return names;
}

std::vector<std::string> Declarations(const SISExpCustomFieldList& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* field = list.Get<SISExpCustomField>(i);
        EXPECT_NE(0, field->commented) << ToStd(field->name) << " is declared for the user to enable";
        lines.push_back(ToStd(field->kind + " " + field->name + " " + field->title + " " + field->format));
    }
    return lines;
}

class StudentCustomFields : public ::testing::TestWithParam<std::tuple<TestDriver, CustomCase>> {};

TEST_P(StudentCustomFields, DeclareEachFieldOnceAndWriteTheRunsStudents)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    engine.BuildLUTs();
    if (c.setup != nullptr) {
        sample->db.Run(c.setup);
        // The catalogue is read once per connection: a new one sees the change.
        engine.Reconnect();
    }
    ScopedTempDir dir;
    engine.SetTDEFolder(QString::fromStdString(dir.Path()));
    // A second call in the same process empties the list before it fills it.
    engine.CreateStudentCustomFields();
    engine.CreateStudentCustomFields();

    EXPECT_EQ(c.columns, Columns(engine.studentCustomFieldList));
    EXPECT_EQ(c.declarations, Declarations(engine.studentCustomFieldList));
    EXPECT_EQ(nullptr, engine.studentKeyField);
    const std::string file = dir / "StudentCustom.tef";
    if (c.data == nullptr) {
        EXPECT_FALSE(std::filesystem::exists(file));
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(c.data, ReadFileBytes(file).substr(0, std::string(c.data).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudentCustomFields,
    ::testing::Combine(::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                       ::testing::ValuesIn(kCustomCases)),
    [](const ::testing::TestParamInfo<std::tuple<TestDriver, CustomCase>>& info) {
        return std::string(TestDriverName(std::get<0>(info.param))) + std::get<1>(info.param).name;
    });

}  // namespace
