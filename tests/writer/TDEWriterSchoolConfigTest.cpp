/*
 * Checks what the writer saves to SchoolConfig.xml and which update date can be read back from it.
 * The parameterised test sets the writer's fields directly, reads the folder's settings, saves,
 * then compares the file byte for byte and fetches the dates again from disk. A second test saves
 * over an existing file. Both take the expected text from one shared function, so a change of
 * layout shows up in each of them.
 */
#include "writer/TDEWriter.h"

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "writer/SchoolConfig.h"

namespace {

const XDate kMarch15 = XDate::FromYMD(2026, 3, 15);
const XTime kTenTwentyThirty(10 * XTime::kHour + 20 * XTime::kMinute + 30000);

// The saved file with the given update values.
std::string SavedFile(const std::string& date, const std::string& dateTime)
{
    // The elements stand in byte order, so LastDSN comes before LastDistrict, and OverlapInDays
    // alone has a shortened attribute name. The tests set only the overlap and the dates; the
    // other values must come from the writer as built.
    return "<SchoolConfig>\r\n"
           "<GlobalFolder GlobalFolderValue=\"\"/>\r\n"
           "<LastBridgeLogLevel LastBridgeLogLevelValue=\"7\"/>\r\n"
           "<LastBridgeVersion LastBridgeVersionValue=\"1.1.2.2\"/>\r\n"
           "<LastDSN LastDSNValue=\"NorthHighSIS\"/>\r\n"
           "<LastDistrict LastDistrictValue=\"\"/>\r\n"
           "<LastMasterFile LastMasterFileValue=\"\"/>\r\n"
           "<LastMasterFolder LastMasterFolderValue=\"\"/>\r\n"
           "<LastSchoolNumber LastSchoolNumberValue=\"'042'\"/>\r\n"
           "<LastSchoolYear LastSchoolYearValue=\"'27'\"/>\r\n"
           "<LastSecurityFile LastSecurityFileValue=\"\"/>\r\n"
           "<OverlapInDays OverlapValue=\"14\"/>\r\n"
           "<SIS SISValue=\"korvadel-de\"/>\r\n"
           "<UpdateDate UpdateDateValue=\""
           + date + "\"/>\r\n<UpdateDateTime UpdateDateTimeValue=\"" + dateTime + "\"/>\r\n</SchoolConfig>\r\n";
}

struct SaveCase {
    const char* name;
    // The run sent attendance, which stamped the dates; else they are the
    // stored ones.
    bool stamped;
    // XDate() and XDate(0) both count as no date in the stamped cases: the day is then taken from
    // dateTime.
    XDate date;
    XDateTime dateTime;
    const char* savedDate;
    const char* savedDateTime;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterSaveSchoolConfig : public ::testing::TestWithParam<SaveCase> {
protected:
    // Must stay above the writer, whose initialiser needs the path and which is destroyed first.
    ScopedTempDir dir;
    TestWriter writer{dir.Path()};
};

TEST_P(TDEWriterSaveSchoolConfig, SavesFourteenSettingsWithAStampedUpdateMovedOneDayBack)
{
    const SaveCase& c = GetParam();
    writer.overlapInDays_ = "14";
    writer.updateDate_ = c.date;
    writer.updateDateTime_ = c.dateTime;
    writer.updateStamped_ = c.stamped;
    ReadSchoolConfig(writer.tdeFolder_, &writer.configItems_);

    writer.SaveSchoolConfig();

    EXPECT_EQ(SavedFile(c.savedDate, c.savedDateTime), ReadFileBytes(dir / "SchoolConfig.xml"));
    EXPECT_EQ(0, writer.configItems_.Count());
    const XDate saved = GetSchoolConfigUpdateDate(writer.tdeFolder_);
    // The step back applies to the writer's own field too, not just to the file.
    EXPECT_EQ(saved, writer.updateDate_);
    EXPECT_EQ(saved.Format("dd-mmm-yyyy"), XString(c.savedDate));
    EXPECT_EQ(c.savedDateTime, ToStd(GetSchoolConfigUpdateDateTime(writer.tdeFolder_).Format("dd-mmm-yyyy hh:nn:ss")));
}

// Stamped 15 March 10:20:30 becomes 14 March with the time still 10:20:30; a date without a time
// leaves UpdateDateTime empty. The hour gets no leading zero, hence 0:00:00 for midnight.
const SaveCase kSaveCases[] = {
    {"KnownDateWithoutTime", true, kMarch15, XDateTime(), "14-Mar-2026", ""},
    {"KnownDateAndTime", true, kMarch15, XDateTime(kMarch15, kTenTwentyThirty), "14-Mar-2026",
     "14-Mar-2026 10:20:30"},
    {"NoDateTakesTheDateTime", true, XDate(), XDateTime(kMarch15, kTenTwentyThirty), "14-Mar-2026",
     "14-Mar-2026 10:20:30"},
    {"DayZeroTakesTheDateTime", true, XDate(0), XDateTime(kMarch15, kTenTwentyThirty), "14-Mar-2026",
     "14-Mar-2026 10:20:30"},
    {"NullTimeIsMidnight", true, XDate(), XDateTime(kMarch15), "14-Mar-2026", "14-Mar-2026 0:00:00"},
    {"NothingKnown", true, XDate(), XDateTime(), "", ""},
    // A run that sent no attendance leaves the stored dates as it found
    // them: the next run reads from there.
    {"NotStampedKeepsTheStoredDates", false, kMarch15, XDateTime(kMarch15, kTenTwentyThirty), "15-Mar-2026",
     "15-Mar-2026 10:20:30"},
    {"NotStampedKeepsNone", false, XDate(), XDateTime(), "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterSaveSchoolConfig, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TDEWriterSchoolConfig, SaveReplacesWhatAnEarlierFileHeld)
{
    ScopedTempDir dir;
    WriteFileBytes(dir / "SchoolConfig.xml",
                   "<SchoolConfig>\r\n<SIS SISValue=\"Old\"/>\r\n<Extra ExtraValue=\"x\"/>\r\n"
                   "<OverlapInDays OverlapValue=\"30\"/>\r\n</SchoolConfig>\r\n");
    TestWriter writer(dir.Path());
    writer.overlapInDays_ = "14";
    writer.updateDate_ = kMarch15;
    writer.updateStamped_ = true;
    // The old file is read before the save, yet neither its Extra element nor its values Old and
    // 30 may reach the new one.
    ReadSchoolConfig(writer.tdeFolder_, &writer.configItems_);

    writer.SaveSchoolConfig();

    EXPECT_EQ(SavedFile("14-Mar-2026", ""), ReadFileBytes(dir / "SchoolConfig.xml"));
}

}  // namespace
