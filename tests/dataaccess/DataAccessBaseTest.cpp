/*
 * Tests the parts of DataAccessBase that need no query result: sorting a contact's relation into a
 * kind, logging at destruction, and declaring export fields. A full declaration fans out into a
 * query field, a binding in columns_, a column in the current header and a custom field, and the
 * fixture looks at these lists directly after StartTable has set up a table. The list variant
 * sends column and custom field to a list of its own but leaves the bindings with the job.
 */
#include "dataaccess/DataAccessBase.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedDataAccess.h"
#include "writer/SISExpCustomField.h"
#include "writer/SISExpHeader.h"

namespace {

// A required flag, a formatter or a command word in the flag's place must
// not compile: the piece of the declaration order that callers get wrong.
static_assert(!std::is_convertible_v<bool, DataAccessBase::Required>);
// is_convertible asks about implicit conversion, so an int in the flag's place is refused, while
// an explicit cast could still compile.
static_assert(!std::is_convertible_v<int, DataAccessBase::Required>);
static_assert(!std::is_convertible_v<ValueFormatter, DataAccessBase::Required>);
// The reverse direction, so a flag cannot slip into the formatter's place either.
static_assert(!std::is_convertible_v<DataAccessBase::Required, ValueFormatter>);

struct RelationCase {
    const char* name;
    const char* relation;
    const char* kind;
};

void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class RelationToContactType : public ::testing::TestWithParam<RelationCase> {};

TEST_P(RelationToContactType, NormalisesAndClassifies)
{
    ScriptedDataAccess job;
    EXPECT_EQ(GetParam().kind, ToStd(job.RelationToContactType(GetParam().relation)));
}

// Matching is on the whole text after normalising, with case ignored and blanks, hyphens, digits,
// brackets and 's taken out. "Grand-Step Father" also loses its "step" and counts as Family, and
// "St-ep Father" works because the step appears once the hyphen is gone. "Mother's friend" runs
// together as one unknown word, and whatever is unknown or empty ends as Contact.
const RelationCase kRelationCases[] = {
    {"Mother", "Mother", "Family"},
    {"PossessiveLowerCase", "mother's", "Family"},
    {"StepWithHyphen", "Step-Father", "Family"},
    {"SplitByBlank", "Grand Mother", "Family"},
    {"StepInsideWord", "Grand-Step Father", "Family"},
    {"StepJoinedByNormalising", "St-ep Father", "Family"},
    {"BracketsAndUnderscores", "{Aunt}_", "Family"},
    {"DoctorAbbreviation", "Dr.", "Health"},
    {"Dentist", "DENTIST", "Health"},
    {"DigitsRemoved", "guardian 2", "Emergency"},
    {"Emergency", "Emergency Contact", "Contact"},
    {"PossessiveJoinsWords", "Mother's friend", "Contact"},
    {"OnlyApostropheSRemoved", "Brothers", "Contact"},
    {"UnknownWord", "Parent", "Contact"},
    {"Empty", "", "Contact"},
    {"EmptyAfterNormalising", "'s - 12", "Contact"},
    {"NonAsciiKept", "M\xC8RE", "Contact"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RelationToContactType, ::testing::ValuesIn(kRelationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataAccessBase, InitRelationMapRefillsInsteadOfAddingAgain)
{
    ScriptedDataAccess job;
    // The constructor has already filled the map; a second fill that added instead of replacing
    // would give 36.
    ASSERT_EQ(18, job.relationMap->Count());
    job.InitRelationMap();
    EXPECT_EQ(18, job.relationMap->Count());
    EXPECT_EQ("Family", ToStd(job.RelationToContactType("partner")));
}

TEST(DataAccessBase, DestructorLogsItsStartAndEnd)
{
    // Declared outside the block because the slot writes to it while the job is being destroyed.
    std::vector<std::string> lines;
    {
        ScriptedDataAccess job;
        // The connection still works during the destructor under test: QObject drops it in its own
        // destructor, which runs after those of the derived classes.
        QObject::connect(&job, &TaskBase::writeLog, [&lines](int level, const QString& message, const QString&) {
            if (level == 7) {
                lines.push_back(message.toStdString());
            }
        });
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("Start DataAccessBase Destructor", lines[0]);
    EXPECT_EQ("End DataAccessBase Destructor", lines[1]);
}

class ExportFieldDeclaration : public ::testing::Test {
protected:
    // Columns go to the current header, so a table has to be started before a field is declared.
    void SetUp() override { job.StartTable("Students", "Students.tef"); }

    const ExportFieldBinding* Binding(int index) const { return job.columns_.Get<ExportFieldBinding>(index); }
    std::string HeaderColumn(int index) const
    {
        return ToStd(job.currentHeader_->fields.Get<SISExpHeaderField>(index)->name);
    }

    ScriptedDataAccess job;
    ScriptedTable table{"STU_BASE"};
    const ValueFormatter text = static_cast<ValueFormatter>(&DataAccessBase::FormatText);
};

TEST_F(ExportFieldDeclaration, AddsFieldBindingColumnAndCustomField)
{
    // All parts are given here, so a single call must leave one entry in each of the three lists;
    // the next tests leave parts out.
    DataAccessField* field = job.AddExportField(&table, "NICKNAME", DataAccessBase::Required::No, text, "Nickname",
                                                "NickName", "Nick Name", "#custombasicfield", "NOFORMAT", 0);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(std::vector<std::string>{"AddField STU_BASE.NICKNAME optional"}, job.calls);
    ASSERT_EQ(1, job.columns_.Count());
    EXPECT_EQ(field, Binding(0)->field);
    EXPECT_EQ("NICKNAME", ToStd(Binding(0)->text));
    EXPECT_TRUE(Binding(0)->formatter == text);
    EXPECT_EQ(0, Binding(0)->command);
    ASSERT_EQ(1, job.currentHeader_->fields.Count());
    EXPECT_EQ("Nickname", HeaderColumn(0));
    ASSERT_EQ(1, job.customFields_.Count());
    EXPECT_EQ("Nick Name", ToStd(job.customFields_.Get<SISExpCustomField>(0)->title));
}

TEST_F(ExportFieldDeclaration, RefusedFieldAddsNothing)
{
    // Makes the job refuse this field. The null result must come with no leftovers, or a column
    // would stand in the header with no field to fill it.
    job.missingField = "NICKNAME";
    EXPECT_EQ(nullptr, job.AddExportField(&table, "NICKNAME", DataAccessBase::Required::Yes, text, "Nickname",
                                          "NickName", "Nick Name", "#custombasicfield", "NOFORMAT", 0));
    EXPECT_EQ(std::vector<std::string>{"AddField STU_BASE.NICKNAME required"}, job.calls);
    EXPECT_EQ(0, job.columns_.Count());
    EXPECT_EQ(0, job.currentHeader_->fields.Count());
    EXPECT_EQ(0, job.customFields_.Count());
}

TEST_F(ExportFieldDeclaration, WithoutTableBindsTheCommandColumnOnly)
{
    // Without a table, null is the normal answer and no failure. The second argument is then kept
    // as the binding's text, "Active", and no field is added to the query.
    EXPECT_EQ(nullptr, job.AddExportField(nullptr, "Active", DataAccessBase::Required::Yes, nullptr, "Status",
                                          nullptr, nullptr, nullptr, nullptr, ExportFieldBinding::kCommandText));
    EXPECT_TRUE(job.calls.empty());
    ASSERT_EQ(1, job.columns_.Count());
    EXPECT_EQ(nullptr, Binding(0)->field);
    EXPECT_EQ("Active", ToStd(Binding(0)->text));
    EXPECT_EQ(ExportFieldBinding::kCommandText, Binding(0)->command);
    EXPECT_EQ("Status", HeaderColumn(0));
}

TEST_F(ExportFieldDeclaration, QueryOnlyFieldHasNoColumn)
{
    // With no formatter and no column name the field is still added and bound, but nothing appears
    // in the header.
    EXPECT_NE(nullptr, job.AddExportField(&table, "LAST_UPDATE_DATE", DataAccessBase::Required::No, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(1, job.columns_.Count());
    EXPECT_TRUE(Binding(0)->formatter == nullptr);
    EXPECT_EQ(0, job.currentHeader_->fields.Count());
}

TEST_F(ExportFieldDeclaration, ToListPutsColumnAndCustomFieldIntoTheList)
{
    SISExpCustomFieldList list("SchoolCustomConfig.txt", "School User-Defined Fields", "SchoolCustom.tef");
    list.commentFields = false;
    DataAccessField* key = job.AddExportFieldToList(&list, &table, "SCHOOL", DataAccessBase::Required::Yes, text,
                                                    "StdKey", nullptr, nullptr, nullptr, nullptr);
    DataAccessField* motto = job.AddExportFieldToList(&list, &table, "MOTTO", DataAccessBase::Required::No, text,
                                                      "Motto", "SchoolMotto", "Motto", "#customschoolfield",
                                                      "NOFORMAT");
    ASSERT_NE(nullptr, key);
    ASSERT_NE(nullptr, motto);
    // The bindings still go to the writer's current table, with command 0.
    ASSERT_EQ(2, job.columns_.Count());
    EXPECT_EQ(0, Binding(1)->command);
    EXPECT_EQ(0, job.currentHeader_->fields.Count());
    EXPECT_EQ(0, job.customFields_.Count());
    ASSERT_EQ(2, list.header.fields.Count());
    EXPECT_EQ("StdKey", ToStd(list.header.fields.Get<SISExpHeaderField>(0)->name));
    EXPECT_EQ("Motto", ToStd(list.header.fields.Get<SISExpHeaderField>(1)->name));
    // Just MOTTO names a custom field, hence one entry beside two columns.
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ("SchoolMotto", ToStd(list.Get<SISExpCustomField>(0)->name));
    EXPECT_EQ(0, list.Get<SISExpCustomField>(0)->commented);
}

TEST_F(ExportFieldDeclaration, ToListCustomFieldWithoutColumnAddsNoBlankColumn)
{
    SISExpCustomFieldList list("SchoolCustomConfig.txt", "School User-Defined Fields", "SchoolCustom.tef");
    // The null column name must be skipped; a blank entry in the header would shift the columns
    // after it.
    job.AddExportFieldToList(&list, &table, "MOTTO", DataAccessBase::Required::No, text, nullptr, "SchoolMotto",
                             "Motto", "#customschoolfield", "NOFORMAT");
    EXPECT_EQ(0, list.header.fields.Count());
    EXPECT_EQ(1, list.Count());
}

TEST(DataAccessBase, ExportAllCachedAttendanceLeavesNoStudentOut)
{
    ScriptedDataAccess job;
    job.ExportAllCachedAttendance();
    // ExportAllCachedAttendance hands over to ExportCachedAttendance with false, and afterwards
    // the job must accept a student number it was not told about.
    EXPECT_EQ(std::vector<std::string>{"ExportCachedAttendance(false)"}, job.calls);
    EXPECT_TRUE(job.IsStudentIncluded("000123"));
}

}  // namespace
