/*
 * Checks the settings kept in SchoolConfig.xml: writing them, reading them all back, reading
 * single ones, and deciding whether they have changed. Settings are collected in a sorted vector,
 * saved as one element each with the value in an attribute, and read back into an emptied vector
 * for comparison. The later tests save a full file through a TestWriter, damage its text and let a
 * second writer on the same folder judge the result. Items are allocated by the helpers, so each
 * vector filled here is emptied with DeleteSchoolConfigItems.
 */
#include "writer/SchoolConfig.h"

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "support/TestSupport.h"
#include "utility/XVector.h"

namespace {

class SchoolConfig : public ::testing::Test {
protected:
    XFileSpec Folder() const { return XFileSpec(dir.Path().c_str()); }
    std::string File() const { return dir / "SchoolConfig.xml"; }
    // Replaces the whole file and supplies the root element, so callers pass the setting lines
    // alone, each with its own CRLF.
    void Write(const std::string& lines) { WriteFileBytes(File(), "<SchoolConfig>\r\n" + lines + "</SchoolConfig>\r\n"); }
    XString Value(XVector& items, const char* element) const
    {
        for (int i = 0; i < items.Count(); ++i) {
            const auto* item = items.Get<SchoolConfigItem>(i);
            if (item->GetElement() == element) {
                return item->GetValue();
            }
        }
        // The marker keeps a setting that is not there apart from one whose value is empty.
        return "<absent>";
    }

    ScopedTempDir dir;
};

TEST_F(SchoolConfig, ValuesCannotAddOrChangeASetting)
{
    XVector items(5, CompareSchoolConfigItems);
    // The value holds a quote, a line break, a complete setting element, an ampersand and a tab.
    // Written unescaped, it would close its own attribute and add an UpdateDate to the file.
    const char* hostile = "x\"/>\r\n<UpdateDate UpdateDateValue=\"01-Jan-2000\"/> & <tab>\there";
    SetSchoolConfigItem(&items, MakeLastDSNItem(hostile));
    SetSchoolConfigItem(&items, MakeLastSchoolNumberItem("'042'"));
    XFileSet atOnce;
    WriteSchoolConfig(Folder(), &items, atOnce);
    // The vector has to be empty before it is filled from the file, or the count and values below
    // would not prove what was read.
    DeleteSchoolConfigItems(&items);

    EXPECT_EQ("<SchoolConfig>\r\n"
              "<LastDSN LastDSNValue=\"x&quot;/&gt;&#13;&#10;&lt;UpdateDate UpdateDateValue=&quot;01-Jan-2000&quot;/"
              "&gt; &amp; &lt;tab&gt;&#9;here\"/>\r\n"
              "<LastSchoolNumber LastSchoolNumberValue=\"'042'\"/>\r\n"
              "</SchoolConfig>\r\n",
              ReadFileBytes(File()));
    ReadSchoolConfig(Folder(), &items);
    EXPECT_EQ(2, items.Count());
    EXPECT_EQ(hostile, ToStd(Value(items, "LastDSN")));
    EXPECT_EQ("'042'", ToStd(Value(items, "LastSchoolNumber")));
    // The date inside the LastDSN value must stay text and not be found as a setting.
    EXPECT_TRUE(GetSchoolConfigUpdateDate(Folder()).IsNull());
    DeleteSchoolConfigItems(&items);
}

// Whatever a value holds reads back the same, so an unchanged setting never
// looks changed; ordinary Windows-1252 bytes are written as they are.
struct RoundTripCase {
    const char* name;
    const char* value;
    const char* written;  // the attribute's text in the file
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SchoolConfigRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SchoolConfigRoundTrip, ReadsBackWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    ScopedTempDir dir;
    const XFileSpec folder(dir.Path().c_str());
    XVector items(5, CompareSchoolConfigItems);
    SetSchoolConfigItem(&items, MakeLastDSNItem(c.value));
    XFileSet atOnce;
    WriteSchoolConfig(folder, &items, atOnce);
    DeleteSchoolConfigItems(&items);
    EXPECT_EQ(std::string("<SchoolConfig>\r\n<LastDSN LastDSNValue=\"") + c.written + "\"/>\r\n</SchoolConfig>\r\n",
              ReadFileBytes(dir / "SchoolConfig.xml"));
    ReadSchoolConfig(folder, &items);
    ASSERT_EQ(1, items.Count());
    EXPECT_EQ(c.value, ToStd(items.Get<SchoolConfigItem>(0)->GetValue()));
    DeleteSchoolConfigItems(&items);
}

// Byte FF and the control bytes become decimal references, so 1B is written as &#27;, while 7F and
// the other high bytes go out unchanged. An ampersand is escaped even where the value already
// looks like a reference, or &#255; would read back as a single byte. Some literals are split
// because a hex escape would otherwise swallow a following letter such as b or e.
const RoundTripCase kRoundTripCases[] = {
    {"LatinSmallYWithDiaeresis", "D\xFFS", "D&#255;S"},
    {"ControlBytes", "a\x01" "b\x1B" "c\x1F", "a&#1;b&#27;c&#31;"},
    {"WindowsLettersKeptAsBytes", "Gr\xFC\xDF" "e \x80\x9F\xA0\xFE", "Gr\xFC\xDF" "e \x80\x9F\xA0\xFE"},
    {"DeleteByteKept", "a\x7F" "b", "a\x7F" "b"},
    {"ReferenceTextStaysText", "&#255;&amp;", "&amp;#255;&amp;amp;"},
    {"Plain", "SIS", "SIS"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SchoolConfigRoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchoolConfig, TheLastDateWinsAndTheFirstOverlap)
{
    Write("<UpdateDate UpdateDateValue=\"01-Mar-2026\"/>\r\n"
          "<OverlapInDays OverlapValue=\"7\"/>\r\n"
          "\r\n"
          "<UpdateDate UpdateDateValue=\"15-Mar-2026\"/>\r\n"
          "<OverlapInDays OverlapValue=\"9\"/>\r\n"
          "<UpdateDateTime UpdateDateTimeValue=\"14-Mar-2026 9:05:07\"/>\r\n");
    // UpdateDate takes the later of its two elements, 15 March, while the overlap takes the
    // earlier one, 7. Swapping either rule would change which setting counts in a file with
    // duplicates.
    EXPECT_EQ(XDate::FromYMD(2026, 3, 15), GetSchoolConfigUpdateDate(Folder()));
    EXPECT_EQ("7", ToStd(GetSchoolConfigOverlapInDays(Folder())));
    const XDateTime stamp = GetSchoolConfigUpdateDateTime(Folder());
    EXPECT_EQ(XDate::FromYMD(2026, 3, 14), stamp.date);
    EXPECT_EQ(XTime(((9 * 60 + 5) * 60 + 7) * 1000), stamp.time);
    XVector items(5, CompareSchoolConfigItems);
    ReadSchoolConfig(Folder(), &items);
    EXPECT_EQ("15-Mar-2026", ToStd(Value(items, "UpdateDate")));
    DeleteSchoolConfigItems(&items);
}

TEST_F(SchoolConfig, NamesThatDifferInCaseOrAttributeAreIgnored)
{
    // The first line has the wrong case in its element name. The second has the right element but
    // the wrong attribute, since the overlap is stored under OverlapValue.
    Write("<updatedate UpdateDateValue=\"15-Mar-2026\"/>\r\n"
          "<OverlapInDays OverlapInDaysValue=\"9\"/>\r\n");
    EXPECT_TRUE(GetSchoolConfigUpdateDate(Folder()).IsNull());
    EXPECT_EQ("", ToStd(GetSchoolConfigOverlapInDays(Folder())));
}

TEST_F(SchoolConfig, AMissingFileReadsAsNoSettingsAndIsLeftEmpty)
{
    EXPECT_TRUE(GetSchoolConfigUpdateDate(Folder()).IsNull());
    const XDateTime stamp = GetSchoolConfigUpdateDateTime(Folder());
    EXPECT_TRUE(stamp.date.IsNull());
    EXPECT_TRUE(stamp.time.IsNull());
    EXPECT_EQ("", ReadFileBytes(File()));
}

TEST_F(SchoolConfig, TheGlobalFolderMustBeAnExistingAbsoluteFolder)
{
    ScopedTempDir global;
    // The path is saved without its last character, the separator, and the reader has to put it
    // back.
    Write("<GlobalFolder GlobalFolderValue=\"" + global.Path().substr(0, global.Path().size() - 1) + "\"/>\r\n");
    EXPECT_EQ(global.Path(), std::string(GetSchoolConfigGlobalFolder(Folder()).path));

    // Two relative paths, an absolute one that does not exist and an empty value all have to give
    // an empty path.
    for (const std::string& refused : {std::string("./relative/"), std::string("relative/"), global / "missing/",
                                       std::string("")}) {
        Write("<GlobalFolder GlobalFolderValue=\"" + refused + "\"/>\r\n");
        EXPECT_EQ("", std::string(GetSchoolConfigGlobalFolder(Folder()).path)) << refused;
    }
}

// A damaged file is read as far as it is sound, and the settings then count
// as changed wherever the reset rules say so: fewer than fourteen settings,
// or a compared value that differs. An element the reader does not know is
// passed over.
struct DamageCase {
    const char* name;
    std::function<std::string(const std::string& saved)> damage;
    // Settings that survive the damage. All fourteen can be read and still count as changed, when
    // one compared value differs.
    int settingsRead;
    bool changed;
    const char* alteredElement;  // the one setting read with another value, or null
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The saved text up to the start of its line-th line (1-based) and count
// bytes more.
std::string CutInLine(const std::string& saved, int line, std::size_t count)
{
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) {
        start = saved.find('\n', start) + 1;
    }
    return saved.substr(0, start + count);
}

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // Text without a match comes back unchanged, so a pattern has to agree exactly with what the
    // writer saved.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class SchoolConfigDamaged : public ::testing::TestWithParam<DamageCase> {
protected:
    ScopedTempDir out;
    // Members are built in the order declared, so out has to come before the writer that uses its
    // path.
    TestWriter writer{out.Path()};
};

TEST_P(SchoolConfigDamaged, ReadsWhatIsSoundAndComparesAsTheResetRulesSay)
{
    const DamageCase& c = GetParam();
    const XFileSpec folder(out.Path().c_str());
    writer.overlapInDays_ = "14";
    writer.updateDate_ = XDate::FromYMD(2026, 3, 16);
    writer.updateDateTime_ = XDateTime(XDate::FromYMD(2026, 3, 16), XTime(0));
    writer.SaveSchoolConfig();
    XVector saved(5, CompareSchoolConfigItems);
    ReadSchoolConfig(folder, &saved);
    // The cases cut and count by line, so they hold only for a file with exactly fourteen
    // settings. Without them the test stops here.
    ASSERT_EQ(14, saved.Count());
    WriteFileBytes(out / "SchoolConfig.xml", c.damage(ReadFileBytes(out / "SchoolConfig.xml")));

    // The second writer is made after the damaged text is on disk, so it judges that file and not
    // the values set above.
    TestWriter next(out.Path());
    EXPECT_EQ(c.changed, next.HasConfigurationChanged());
    EXPECT_EQ(c.settingsRead, next.configItems_.Count());
    for (int i = 0; i < next.configItems_.Count(); ++i) {
        const auto* item = next.configItems_.Get<SchoolConfigItem>(i);
        int index = 0;
        // The comparator ignores the value, so a setting whose value was altered still finds its
        // saved counterpart. The cast is there because Find takes a pointer to non-const. ASSERT
        // guards the index, which is used right after.
        ASSERT_TRUE(saved.Find(const_cast<SchoolConfigItem*>(item), &index)) << ToStd(item->GetElement());
        const auto* original = saved.Get<SchoolConfigItem>(index);
        // Even in a damaged file, a setting that is read must have its saved value, except the one
        // the case names as altered.
        if (c.alteredElement == nullptr || item->GetElement() != c.alteredElement) {
            EXPECT_EQ(ToStd(original->GetValue()), ToStd(item->GetValue())) << ToStd(item->GetElement());
        }
    }
    DeleteSchoolConfigItems(&saved);
    // The single readers take what they find and never fail on the damage.
    GetSchoolConfigUpdateDate(folder);
    GetSchoolConfigUpdateDateTime(folder);
    GetSchoolConfigOverlapInDays(folder);
    GetSchoolConfigGlobalFolder(folder);
}

// The saved file: the root on line 1, the settings in element order (line 8
// LastMasterFolder, line 14 UpdateDate), the end tag on line 16.
const DamageCase kDamageCases[] = {
    {"TruncatedBetweenLines", [](const std::string& s) { return CutInLine(s, 8, 0); }, 6, true, nullptr},
    {"TruncatedInATag", [](const std::string& s) { return CutInLine(s, 8, 12); }, 6, true, nullptr},
    {"TruncatedInAValue", [](const std::string& s) { return CutInLine(s, 14, 33); }, 12, true, nullptr},
    {"TruncatedBeforeTheEndTag", [](const std::string& s) { return CutInLine(s, 16, 0); }, 14, false, nullptr},
    {"NotXml", [](const std::string&) { return std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR<<>>\"=\"/", 25); }, 0,
     true, nullptr},
    {"AnotherRoot",
     [](const std::string& s) {
         // Both tags are renamed, so the file stays well formed and the root name alone is wrong.
         // That is enough for none of its settings to be read.
         return ReplaceOnce(ReplaceOnce(s, "<SchoolConfig>", "<Config>"), "</SchoolConfig>", "</Config>");
     },
     0, true, nullptr},
    {"UnknownElementInPlaceOfASetting",
     [](const std::string& s) { return ReplaceOnce(s, "<LastDSN LastDSNValue", "<LastDsn LastDSNValue"); }, 13, true,
     nullptr},
    {"UnknownElementBesideTheSettings",
     [](const std::string& s) { return ReplaceOnce(s, "<SIS ", "<Extra Value=\"1\"><Inner/></Extra>\r\n<SIS "); },
     14, false, nullptr},
    {"MarkupInAQuotedValue",
     [](const std::string& s) { return ReplaceOnce(s, "\"NorthHighSIS\"", "\"<b>NorthHighSIS</b>\""); }, 14, true,
     "LastDSN"},
    {"MarkupForAValue",
     [](const std::string& s) { return ReplaceOnce(s, "\"NorthHighSIS\"", "<b>NorthHighSIS</b>"); }, 14, true,
     "LastDSN"},
    {"ReferenceThatNamesNoByte",
     [](const std::string& s) { return ReplaceOnce(s, "\"NorthHighSIS\"", "\"North&#0;&#999;&bogus;\""); }, 14, true,
     "LastDSN"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SchoolConfigDamaged, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
