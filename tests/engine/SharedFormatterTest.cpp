// The formatters several exports share, over rows of a real table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/FormatterBench.h"

namespace {

// Each row shows one rule. Null and empty parts add no separator, so the second row does not begin
// with "; ". Carriage return and line feed each become a blank, which leaves two in "Two  lines".
// A tab is dropped without a blank, and the padding around a user field is trimmed.
TEST(NoteWithUserFields, JoinsTheNonEmptyUserFieldsToTheNote)
{
    // The names are the columns of the test table, and the values of each AddRow follow the same
    // order.
    FormatterBench bench({"NOTE", "USER_FLD1", "USER_FLD2", "USER_FLD3", "USER_FLD4", "USER_FLD5"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"Asthma", nullptr, "Inhaler", nullptr, nullptr, "Nurse"});
    bench.AddRow({"", "Only a user field", nullptr, nullptr, nullptr, nullptr});
    bench.AddRow({"Two\r\nlines", nullptr, nullptr, nullptr, nullptr, nullptr});
    bench.AddRow({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    bench.AddRow({"Tab\there", "  padded  ", nullptr, nullptr, nullptr, nullptr});
    // The callback hands the plan's fields to the engine, because the formatter is bound to NOTE
    // alone and reaches the user fields through userFieldRefs.
    const auto texts = bench.Run("NOTE", Formatter(&ExpEngine::FormatNoteWithUserFields), [](ExpEngine& e, ExportPlan& p) {
        const char* names[] = {"USER_FLD1", "USER_FLD2", "USER_FLD3", "USER_FLD4", "USER_FLD5"};
        for (int i = 0; i < 5; ++i) {
            e.userFieldRefs[i] = p.Field("FORMAT_CASES", names[i]);
        }
    });
    EXPECT_EQ((std::vector<std::string>{"Asthma; Inhaler; Nurse", "Only a user field", "Two  lines", "",
                                        "Tabhere; padded"}),
              texts);
}

// No callback is given, so userFieldRefs stay unset. The formatter has to treat them as empty and
// return the note unchanged.
TEST(NoteWithUserFields, ReadsMissingUserFieldsAsEmpty)
{
    FormatterBench bench({"NOTE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"Note alone"});
    EXPECT_EQ(std::vector<std::string>{"Note alone"}, bench.Run("NOTE", Formatter(&ExpEngine::FormatNoteWithUserFields)));
}

// The three stored parts of a phone number, null where a part is absent, and the text expected
// from all three formatters.
struct PhoneCase {
    const char* name;
    const char* area;
    const char* number;
    const char* extension;
    const char* phone;
};

void PrintTo(const PhoneCase& c, std::ostream* os) { *os << c.name; }

// Seven digits are laid out as 555-1234, whether or not the dash was stored, with the area code in
// front and the extension after " x". Parts that do not fit are joined as they are: 12 and 3456
// give 12-3456, and 61, 555 and 9 give "61-555 x9". Text without digits comes back unchanged.
const PhoneCase kPhoneCases[] = {
    {"AreaCodeAndNumber", "617", "5551234", nullptr, "617 555-1234"},
    {"NumberAlone", nullptr, "555-1234", nullptr, "555-1234"},
    {"WithExtension", "617", "5551234", "12", "617 555-1234 x12"},
    {"ExtensionWithoutAreaCode", nullptr, "5551234", "4", "555-1234 x4"},
    {"Nothing", nullptr, nullptr, nullptr, ""},
    {"Unparsable", "12", "3456", nullptr, "12-3456"},
    {"LettersKeptAsTyped", nullptr, "CALL OFFICE", nullptr, "CALL OFFICE"},
    // The extension is in the kept text once, not appended again.
    {"UnparsableWithExtension", "61", "555", "9", "61-555 x9"},
};

class OldLayoutPhone : public ::testing::TestWithParam<PhoneCase> {};

// The three formatters compose the same phone from their own references;
// the plain one takes its number from the column it is bound to.
TEST_P(OldLayoutPhone, ComposesAreaCodeNumberAndExtension)
{
    const PhoneCase& c = GetParam();
    FormatterBench bench({"AREA", "PHONE", "EXT"});
    if (!bench.Ready()) {
        return;
    }
    // One row serves all three runs, so any difference between the results comes from the
    // formatters and not from the data.
    bench.AddRow({c.area, c.number, c.extension});
    const auto phone = bench.Run("PHONE", Formatter(&ExpEngine::FormatPhone_old), [](ExpEngine& e, ExportPlan& p) {
        e.areaCodeField = p.Field("FORMAT_CASES", "AREA");
        e.extensionField = p.Field("FORMAT_CASES", "EXT");
    });
    const auto emergency =
        bench.Run("PHONE", Formatter(&ExpEngine::FormatEmergencyPhone_old), [](ExpEngine& e, ExportPlan& p) {
            e.emergencyAreaCodeField = p.Field("FORMAT_CASES", "AREA");
            e.emergencyPhoneField = p.Field("FORMAT_CASES", "PHONE");
            e.emergencyExtensionField = p.Field("FORMAT_CASES", "EXT");
        });
    // Bound to AREA on purpose: the right number can then only come from cellPhoneField, not from
    // the bound column.
    const auto cell = bench.Run("AREA", Formatter(&ExpEngine::FormatCellPhone_old), [](ExpEngine& e, ExportPlan& p) {
        e.cellAreaCodeField = p.Field("FORMAT_CASES", "AREA");
        e.cellPhoneField = p.Field("FORMAT_CASES", "PHONE");
        e.cellExtensionField = p.Field("FORMAT_CASES", "EXT");
    });
    EXPECT_EQ(std::vector<std::string>{c.phone}, phone);
    // The other two are compared with the first result, which was itself checked against the
    // table.
    EXPECT_EQ(phone, emergency);
    EXPECT_EQ(phone, cell);
}

INSTANTIATE_TEST_SUITE_P(Cases, OldLayoutPhone, ::testing::ValuesIn(kPhoneCases),
                         [](const ::testing::TestParamInfo<PhoneCase>& info) { return std::string(info.param.name); });

// With no references set, the plain formatter still has the number from its bound column. The cell
// formatter takes its number from cellPhoneField alone, so it gives an empty text although PHONE
// holds a value.
TEST(OldLayoutPhoneParts, ReadsMissingPartsAsEmpty)
{
    FormatterBench bench({"PHONE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"5551234"});
    EXPECT_EQ(std::vector<std::string>{"555-1234"}, bench.Run("PHONE", Formatter(&ExpEngine::FormatPhone_old)));
    EXPECT_EQ(std::vector<std::string>{""}, bench.Run("PHONE", Formatter(&ExpEngine::FormatCellPhone_old)));
}

// Two rows, one of which cannot be laid out, must give exactly one warning. The text itself is
// still exported as stored.
TEST(OldLayoutPhoneWarning, IsLoggedAtLevelSevenForEachNumberItCannotLayOut)
{
    FormatterBench bench({"PHONE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"SEE FILE"});
    bench.AddRow({"5551234"});
    // Attached before the run, since the warnings are logged while the rows are formatted.
    JobLog log(bench.Engine());
    EXPECT_EQ((std::vector<std::string>{"SEE FILE", "555-1234"}),
              bench.Run("PHONE", Formatter(&ExpEngine::FormatPhone_old)));
    int warnings = 0;
    for (const JobLog::Line& line : log.lines) {
        // rfind with position 0 matches only at the start of the message, so it works as a
        // starts-with test.
        warnings += line.message.rfind("Phone number: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(1, warnings);
    EXPECT_TRUE(log.Has(7, "Phone number: SEE FILE, cannot parse into right format.  This means that the phone "
                           "number in your database is not in phone number format."));
}

}  // namespace
