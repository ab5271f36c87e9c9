// The plan of one table: whatever ends it, nothing of it outlives it.
#include <string>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "engine/ExportPlan.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// An engine whose writer state the test can see and set.
class InspectableEngine : public ExpEngine {
public:
    // These counts let a test compare the engine's lists before and after a plan ends.
    int Bindings() const { return columns_.Count(); }
    int Headers() const { return headers_.Count(); }
    int PlanFields() const { return fields.Count(); }
    int Declarations() const { return customFields_.Count(); }
    void SetNameFormat(const char* format) { nameFormat_ = format; }
    void SetOutputFolder(const std::string& folder) { SetTDEFolder(QString::fromStdString(folder)); }
};

class ExportPlanOnSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside the helper returns only from the helper, so SetUp has to
        // look for it and stop. db then stays null, which the tests check before using it.
        SkipOrFailWithoutDatabase(TestDriver::kSqlite);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        db = std::make_unique<SampleDatabase>(TestDriver::kSqlite, SampleLayout::kNew);
        engine.dsn = db->Dsn().c_str();
        engine.Connect(engine.BuildConnectionString(engine.dsn, "", ""));
        engine.schemaVersion = "new_1";
        engine.SetOutputFolder(dir.Path());
    }

    // Members are destroyed in reverse order: the engine goes before the database it is connected
    // to, and the folder goes last.
    ScopedTempDir dir;
    std::unique_ptr<SampleDatabase> db;
    InspectableEngine engine;
};

TEST_F(ExportPlanOnSample, LeavesNothingBehindWhenItsDeclarationFails)
{
    if (!db) {
        return;
    }
    // The first column exists and carries a user-defined field; the second is required but
    // missing, so the plan fails with one column already declared.
    const ColumnSpec columns[] = {
        {"stu", "PK_ID", nullptr, "StdKey", DataAccessBase::Required::Yes,
         {"StudentKey", "Student Key", "#custombasicfield", "NOFORMAT"}},
        {"stu", "NO_SUCH_FIELD", nullptr, "StdNothing", DataAccessBase::Required::Yes, {}},
    };
    try {
        // The plan lives inside the try block, so its destructor has run before the handler and
        // the checks after it.
        ExportPlan plan(engine, "Students", "Students.tef");
        plan.AddTable("STU_BASE", "stu", DataAccessBase::Required::Yes);
        engine.studentKeyField = plan.AddColumn(columns[0]);
        ASSERT_NE(nullptr, engine.studentKeyField);
        // Shows that there was something to take back; otherwise the zeros below would prove
        // nothing.
        EXPECT_EQ(1, engine.Headers());
        EXPECT_EQ(1, engine.Declarations());
        plan.AddColumn(columns[1]);
        FAIL() << "a missing required field ends the plan";
    } catch (const XException& e) {
        // The column was given by the alias "stu", yet the message names the real table.
        EXPECT_EQ("Required Field does not exist : NO_SUCH_FIELD in table STU_BASE", std::string(e.what()));
    }
    // The engine's shortcut to the plan's column must be cleared with the plan, or later code
    // could follow it to a column that is gone.
    EXPECT_EQ(nullptr, engine.studentKeyField);
    EXPECT_EQ(0, engine.Bindings());
    EXPECT_EQ(0, engine.PlanFields());
    EXPECT_EQ(0, engine.Headers()) << "a half-declared table must not reach the main file";
    EXPECT_EQ(0, engine.Declarations()) << "nor its user-defined fields";
}

TEST_F(ExportPlanOnSample, WritesItsTableAndEnds)
{
    if (!db) {
        return;
    }
    ExportPlan plan(engine, "Schools", "Schools.tef");
    plan.AddTable("SCH_BASE", "", DataAccessBase::Required::Yes);
    // ACTIVE has no output name: it can be used in the condition, but the file's rows hold only
    // the key and the constant.
    const ColumnSpec columns[] = {
        {"SCH_BASE", "SCHOOL", nullptr, "SchKey", DataAccessBase::Required::Yes, {}},
        {"SCH_BASE", "ACTIVE", nullptr, nullptr, DataAccessBase::Required::Yes, {}},
    };
    plan.AddColumns(columns);
    plan.AddConstantColumn("SchKind", "School");
    // The value is SQL text and brings its own quotes.
    plan.Match(plan.Field("SCH_BASE", "ACTIVE"), "'Y'");
    plan.OrderBy(plan.Field("SCH_BASE", "SCHOOL"));
    EXPECT_EQ(4, plan.Write(nullptr));
    EXPECT_EQ("042\tSchool\r\n107\tSchool\r\n330\tSchool\r\nO'B\tSchool\r\n", ReadFileBytes(dir / "Schools.tef"));
    // Checked while plan is still in scope: Write itself releases the bindings, not only the
    // destructor.
    EXPECT_EQ(0, engine.Bindings());
    EXPECT_EQ(1, engine.Headers()) << "the written table stays for the main file";
}

TEST_F(ExportPlanOnSample, NamesStaffByTheWritersTemplate)
{
    if (!db) {
        return;
    }
    engine.schoolKey = "'1'";
    engine.schoolYear = "'25'";
    engine.SetNameFormat("L, F M.");
    engine.BuildStaffLUT();
    // L, F and M are replaced and the rest of the template is kept as it stands. The title goes
    // with the first name and a suffix with the last, so 4002, who has no middle name, keeps the
    // blank and the full stop: "Daniel .".
    EXPECT_EQ("Whitfield, Dr. Eleanor May.", ToStd(engine.staffLUT.Lookup("4001")));
    EXPECT_EQ("Okafor Jr., Mr. Daniel .", ToStd(engine.staffLUT.Lookup("4002")));
    EXPECT_EQ(nullptr, engine.firstNameField);
}

}  // namespace
