// The formatters of the student contact files: a contact's other name by the
// writer's name template, the first address line, and the zip code with its
// PLUS4 part, each over rows of a real table; and how the older layout's
// contact files find the run's school.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/FormatterBench.h"
#include "support/TestSupport.h"

namespace {

// The writer's name template is set by no step of a run; the host's
// configuration would set it.
struct NameTemplate : ExpEngine {
    static void Set(ExpEngine& engine, const char* format) { static_cast<NameTemplate&>(engine).nameFormat_ = format; }
};

struct FullNameCase {
    const char* name;
    const char* format;
    const char* prefix;
    const char* first;
    const char* middle;
    const char* last;
    const char* suffix;
    const char* fullName;
};

void PrintTo(const FullNameCase& c, std::ostream* os) { *os << c.name; }

const FullNameCase kFullNameCases[] = {
    {"AllPartsInOrder", "", "Ms.", "Helen", "J", "Carter", "Sr.", "Ms. Helen J Carter Sr."},
    {"EmptyPartsLeaveNoBlanks", "", "Mr.", "Tom", nullptr, "Neill", "", "Mr. Tom Neill"},
    {"LastNameAlone", "", nullptr, nullptr, nullptr, "Neill", nullptr, "Neill"},
    {"NoParts", "", nullptr, nullptr, nullptr, nullptr, nullptr, ""},
    {"PaddedPartsTrimmed", "", " Mr. ", "Tom  ", nullptr, " Neill", nullptr, "Mr. Tom Neill"},
    {"LastCommaFirst", "L, F", "Mr.", "Tom", nullptr, "Neill", nullptr, "Neill, Mr. Tom"},
    {"LowerCaseLetters", "l, f m", "Ms.", "Helen", "J", "Carter", "Sr.", "Carter Sr., Ms. Helen J"},
    {"OtherCharactersCopied", "F (L) #M", "", "Helen", "J", "Carter", nullptr, "Helen (Carter) #J"},
    // The template's own characters stay when the parts are empty.
    {"TemplateWithoutParts", "L, F M", nullptr, "Tom", nullptr, nullptr, nullptr, ", Tom "},
};

class ContactFullName : public ::testing::TestWithParam<FullNameCase> {};

// The column bound to the formatter only places it: the name comes from
// the five references.
TEST_P(ContactFullName, FollowsTheNameTemplate)
{
    const FullNameCase& c = GetParam();
    FormatterBench bench({"PREFIX2", "FIRST_NAME2", "MIDDLE_INIT2", "LAST_NAME2", "SUFFIX2"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({c.prefix, c.first, c.middle, c.last, c.suffix});
    NameTemplate::Set(bench.Engine(), c.format);
    const auto names = bench.Run("FIRST_NAME2", Formatter(&ExpEngine::FormatFullName), [](ExpEngine& e, ExportPlan& p) {
        e.prefixNameField = p.Field("FORMAT_CASES", "PREFIX2");
        e.firstNameField = p.Field("FORMAT_CASES", "FIRST_NAME2");
        e.middleNameField = p.Field("FORMAT_CASES", "MIDDLE_INIT2");
        e.lastNameField = p.Field("FORMAT_CASES", "LAST_NAME2");
        e.suffixNameField = p.Field("FORMAT_CASES", "SUFFIX2");
    });
    EXPECT_EQ(std::vector<std::string>{c.fullName}, names);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactFullName, ::testing::ValuesIn(kFullNameCases),
                         [](const ::testing::TestParamInfo<FullNameCase>& info) { return std::string(info.param.name); });

TEST(ContactFullNameParts, ReadsMissingNamePartsAsEmpty)
{
    FormatterBench bench({"FIRST_NAME2"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"Tom"});
    const auto names = bench.Run("FIRST_NAME2", Formatter(&ExpEngine::FormatFullName), [](ExpEngine& e, ExportPlan& p) {
        e.firstNameField = p.Field("FORMAT_CASES", "FIRST_NAME2");
    });
    EXPECT_EQ(std::vector<std::string>{"Tom"}, names);
}

struct AddressCase {
    const char* name;
    const char* house;
    const char* letter;
    const char* direction;
    const char* street;
    const char* street2;
    const char* apt;
    const char* line;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

const AddressCase kAddressCases[] = {
    {"EveryPart", "12", "B", "N", "Harbour Rd", "Unit block", "4", "12 B N Harbour Rd, Unit block, apt 4"},
    {"NoLetterNoSecondLine", "7", nullptr, "S", "Quarry Ln", nullptr, "2", "7 S Quarry Ln, apt 2"},
    {"NoHouseNumber", nullptr, nullptr, nullptr, "Elm St", nullptr, "7", "Elm St, apt 7"},
    {"NoStreet", "30", nullptr, nullptr, nullptr, nullptr, "2B", "30, apt 2B"},
    {"NoApartment", "5", nullptr, nullptr, "Birch Ave", nullptr, nullptr, "5 Birch Ave"},
    {"SecondLineAlone", nullptr, nullptr, nullptr, nullptr, "PO Box 17", nullptr, "PO Box 17"},
    // Without anything before it the apartment has no label either.
    {"ApartmentAlone", nullptr, nullptr, nullptr, nullptr, nullptr, "4B", "4B"},
    {"BlankPartsCountAsEmpty", " ", "", "  ", "Elm St", " ", nullptr, "Elm St"},
    {"NoParts", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ""},
};

class ContactAddressLine : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ContactAddressLine, JoinsTheNonEmptyParts)
{
    const AddressCase& c = GetParam();
    FormatterBench bench({"HOUSE_NO", "LETTER", "DIRECTION", "STREET", "STREET2", "APT"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({c.house, c.letter, c.direction, c.street, c.street2, c.apt});
    const auto lines = bench.Run("HOUSE_NO", Formatter(&ExpEngine::FormatAddressLine1), [](ExpEngine& e, ExportPlan& p) {
        e.houseNoField = p.Field("FORMAT_CASES", "HOUSE_NO");
        e.letterField = p.Field("FORMAT_CASES", "LETTER");
        e.directionField = p.Field("FORMAT_CASES", "DIRECTION");
        e.streetField = p.Field("FORMAT_CASES", "STREET");
        e.street2Field = p.Field("FORMAT_CASES", "STREET2");
        e.aptField = p.Field("FORMAT_CASES", "APT");
    });
    EXPECT_EQ(std::vector<std::string>{c.line}, lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactAddressLine, ::testing::ValuesIn(kAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(ContactAddressLineParts, DropsThePartsTheDatabaseLacks)
{
    FormatterBench bench({"HOUSE_NO", "STREET"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"12", "Harbour Rd"});
    const auto lines = bench.Run("HOUSE_NO", Formatter(&ExpEngine::FormatAddressLine1), [](ExpEngine& e, ExportPlan& p) {
        e.houseNoField = p.Field("FORMAT_CASES", "HOUSE_NO");
        e.streetField = p.Field("FORMAT_CASES", "STREET");
    });
    EXPECT_EQ(std::vector<std::string>{"12 Harbour Rd"}, lines);
}

struct ZipCase {
    const char* name;
    const char* zipKey;
    const char* plus4;
    const char* zip;   // the contact lodging's ConZip
    const char* city;  // never with the PLUS4 part
};

void PrintTo(const ZipCase& c, std::ostream* os) { *os << c.name; }

const ZipCase kZipCases[] = {
    {"ZipAndPlus4", "5001", "1234", "02134-1234", "Allston"},
    {"ZipWithoutPlus4", "5001", nullptr, "02134", "Allston"},
    {"BlankPlus4", "5001", "    ", "02134", "Allston"},
    {"UnknownKeyWithPlus4", "5999", "0042", "5999-0042", "5999"},
    // A PLUS4 part alone is no zip code.
    {"Plus4WithoutZip", nullptr, "9999", "", ""},
    {"KeyOfAZipWithoutCode", "5004", "1234", "", "Nowhere"},
};

class ContactZipCode : public ::testing::TestWithParam<ZipCase> {};

TEST_P(ContactZipCode, JoinsThePlus4PartToTheZipCode)
{
    const ZipCase& c = GetParam();
    FormatterBench bench({"FK_ZIP", "PLUS4"});
    if (!bench.Ready()) {
        return;
    }
    ExpEngine& engine = bench.Engine();
    engine.zipCodeLUT.Add("5001", "02134");
    engine.zipCityLUT.Add("5001", "Allston");
    engine.zipCodeLUT.Add("5004", "");
    engine.zipCityLUT.Add("5004", "Nowhere");
    bench.AddRow({c.zipKey, c.plus4});
    const auto plus4 = [](ExpEngine& e, ExportPlan& p) { e.plus4Field = p.Field("FORMAT_CASES", "PLUS4"); };
    EXPECT_EQ(std::vector<std::string>{c.zip}, bench.Run("FK_ZIP", Formatter(&ExpEngine::LookupZipCodeLUT), plus4));
    EXPECT_EQ(std::vector<std::string>{c.city}, bench.Run("FK_ZIP", Formatter(&ExpEngine::LookupZipCityLUT), plus4));
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactZipCode, ::testing::ValuesIn(kZipCases),
                         [](const ::testing::TestParamInfo<ZipCase>& info) { return std::string(info.param.name); });

// Every other export leaves the PLUS4 reference null: the plain lookup.
TEST(ZipCodeWithoutPlus4Reference, IsThePlainLookup)
{
    FormatterBench bench({"FK_ZIP", "PLUS4"});
    if (!bench.Ready()) {
        return;
    }
    bench.Engine().zipCodeLUT.Add("5001", "02134");
    bench.AddRow({"5001", "1234"});
    EXPECT_EQ(std::vector<std::string>{"02134"}, bench.Run("FK_ZIP", Formatter(&ExpEngine::LookupZipCodeLUT)));
}

}  // namespace

namespace {

// The older layout's contact files reach the run's school through STU_SCH:
// its four fields asked for in the order START_YY, SCHOOL, ACTIVE,
// STUDENT_ID, and the active record as ACTIVE = 'A'.
struct OldLinkCase {
    const char* name;
    void (ExpEngine::*create)();
};

void PrintTo(const OldLinkCase& c, std::ostream* os) { *os << c.name; }

class OldContactSchoolLink : public ::testing::TestWithParam<std::tuple<TestDriver, OldLinkCase>> {};

TEST_P(OldContactSchoolLink, ReadsTheSchoolRecordAsTheContactsDo)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, SampleLayout::kOld});
    if (!sample) {
        return;
    }
    ScopedTempDir out;
    ASSERT_TRUE(sample->PrepareExports(out.Path()));
    JobLog log(sample->engine);
    sample->engine.StartImport();
    (sample->engine.*c.create)();

    std::vector<std::string> probed;
    std::string statement;
    for (const JobLog::Line& line : log.lines) {
        const std::string probe = "UPPER(table_name) = UPPER('STU_SCH') AND UPPER(column_name) = UPPER('";
        const auto at = line.message.find(probe);
        if (at != std::string::npos) {
            probed.push_back(line.message.substr(at + probe.size(), line.message.rfind("')") - at - probe.size()));
        }
        if (line.level == 9 && line.method.empty() && line.message.rfind("SELECT DISTINCT", 0) == 0) {
            statement = line.message;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"START_YY", "SCHOOL", "ACTIVE", "STUDENT_ID"}), probed);
    EXPECT_NE(std::string::npos,
              statement.find("stuSchool.START_YY, stuSchool.SCHOOL, stuSchool.ACTIVE, stuSchool.STUDENT_ID FROM"))
        << statement;
    EXPECT_NE(std::string::npos, statement.find("WHERE stuSchool.START_YY = '2025' AND stuSchool.SCHOOL = '042' AND "
                                                "stuSchool.ACTIVE = 'A'"))
        << statement;
}

const OldLinkCase kOldLinkCases[] = {
    {"Contacts", &ExpEngine::CreateStudentContacts},
    {"Lodging", &ExpEngine::CreateStudentContactLodging},
};

INSTANTIATE_TEST_SUITE_P(OldLayout, OldContactSchoolLink,
                         ::testing::Combine(::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                                            ::testing::ValuesIn(kOldLinkCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    TestDriverName(std::get<0>(info.param));
                         });

}  // namespace
