#include "writer/TDEWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "utility/Sqlite.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ChangedLines(const TestWriter& writer)
{
    std::vector<std::string> lines;
    for (const LogLine& line : writer.logs) {
        if (line.message.find("Changed. Old=") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    return lines;
}

class TDEWriterReset : public ::testing::Test {
protected:
    // The state a few runs leave in an output folder.
    void FillOutputFolder()
    {
        for (const char* file : {"Update 20260315101500.TDU", "old.tdu", "Students.tef", "korvadel.TDE",
                                 "StudentCustomConfig.txt", "AATP1", "aatd2.txt", "PAT/p.txt", "DAT/deep/d.txt",
                                 "AATPfolder/x.txt"}) {
            fs::create_directories(fs::path(out / file).parent_path());
            WriteFileBytes(out / file, "x");
        }
        ASSERT_TRUE(writer.SetAttendanceDatabase(out.Path().c_str()));
    }

    ScopedTempDir out;
    ScopedTempDir elsewhere;
    TestWriter writer{out.Path()};
};

TEST_F(TDEWriterReset, FirstRunCountsAsChangedAndResetsTheFolder)
{
    FillOutputFolder();
    fs::create_directory(elsewhere / "kept");
    WriteFileBytes(elsewhere / "kept/k.txt", "k");
    fs::create_directory_symlink(elsewhere / "kept", out / "AATPlink");
    writer.updateDate_ = XDate::FromYMD(2026, 3, 1);
    writer.updateDateTime_ = XDateTime(XDate::FromYMD(2026, 3, 1), XTime(0));

    writer.StartWriter();

    EXPECT_TRUE(writer.HasLog(7, "Bridge Configuration Changed."));
    EXPECT_TRUE(ChangedLines(writer).empty());
    EXPECT_EQ((std::vector<std::string>{"Attendance", "StudentCustomConfig.txt", "Students.tef", "korvadel.TDE"}),
              Listing(out.Path()));
    EXPECT_TRUE(fs::exists(elsewhere / "kept/k.txt"));
    EXPECT_FALSE(writer.attendanceDb_.IsOpen());
    EXPECT_TRUE(writer.updateDate_.IsNull());
    EXPECT_TRUE(writer.updateDateTime_.date.IsNull());
    EXPECT_TRUE(writer.updateDateTime_.time.IsNull());
    EXPECT_TRUE(writer.HasLog(8, "Found PAT Folder"));
    EXPECT_TRUE(writer.HasLog(8, "Deleted DAT Folder"));
    EXPECT_TRUE(writer.HasLog(7, "Import Folder: " + out.Path()));
}

// A folder of the output folder that is a link to a folder elsewhere loses
// the link; what it leads to, the cache file included, stays.
struct LinkedFolderCase {
    const char* name;
    const char* folder;
    const char* file;
};

void PrintTo(const LinkedFolderCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterResetLinkedFolder : public TDEWriterReset, public ::testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(TDEWriterResetLinkedFolder, IsRemovedNotEmptied)
{
    const LinkedFolderCase& c = GetParam();
    fs::create_directory(elsewhere / "linked");
    WriteFileBytes(elsewhere / (std::string("linked/") + c.file), "kept");
    fs::create_directory_symlink(elsewhere / "linked", out / c.folder);

    writer.DeleteUpdateFiles(writer.tdeFolder_);

    EXPECT_FALSE(fs::exists(fs::symlink_status(out / c.folder)));
    EXPECT_EQ("kept", ReadFileBytes(elsewhere / (std::string("linked/") + c.file)));
}

const LinkedFolderCase kLinkedFolderCases[] = {
    {"WorkingFolder", "PAT", "p.txt"},
    {"AttendanceFolder", "Attendance", "Attendance.db"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterResetLinkedFolder, ::testing::ValuesIn(kLinkedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDEWriterReset, EmptyFolderResetLogsOnlyWhatItFound)
{
    writer.DeleteUpdateFiles(writer.tdeFolder_);

    EXPECT_TRUE(writer.HasLog(8, "Appended PAT"));
    EXPECT_TRUE(writer.HasLog(8, "Appended DAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Found PAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Found DAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Iterating AATP Folder"));
}

TEST_F(TDEWriterReset, SavedSettingsOfThisRunAreNoChange)
{
    writer.SaveSchoolConfig();
    WriteFileBytes(out / "Update 20260315101500.TDU", "x");

    writer.StartWriter();

    EXPECT_TRUE(writer.HasLog(7, "Bridge Configuration Did Not Change."));
    EXPECT_TRUE(ChangedLines(writer).empty());
    EXPECT_TRUE(fs::exists(out / "Update 20260315101500.TDU"));
    EXPECT_TRUE(fs::exists(out / "SchoolConfig.xml"));
    EXPECT_EQ(14, writer.configItems_.Count());
}

TEST_F(TDEWriterReset, SettingsMissingOneLineCountAsChanged)
{
    writer.overlapInDays_ = "14";
    writer.SaveSchoolConfig();
    std::string saved = ReadFileBytes(out / "SchoolConfig.xml");
    const std::string line = "<OverlapInDays OverlapValue=\"14\"/>\r\n";
    saved.erase(saved.find(line), line.size());
    WriteFileBytes(out / "SchoolConfig.xml", saved);

    EXPECT_TRUE(writer.HasConfigurationChanged());
    EXPECT_TRUE(ChangedLines(writer).empty());
}

struct ChangeCase {
    const char* name;
    std::function<void(TestWriter&)> change;
    std::vector<std::string> lines;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterChange : public TDEWriterReset, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TDEWriterChange, ComparesStoredSettingsIgnoringCase)
{
    const ChangeCase& c = GetParam();
    writer.schoolNumber_ = "'NorthHigh'";
    writer.SaveSchoolConfig();
    TestWriter next(out.Path());
    next.schoolNumber_ = "'NorthHigh'";
    c.change(next);

    EXPECT_EQ(!c.lines.empty(), next.HasConfigurationChanged());
    EXPECT_EQ(c.lines, ChangedLines(next));
}

const ChangeCase kChangeCases[] = {
    {"LetterCaseIsNoChange", [](TestWriter& w) { w.schoolNumber_ = "'NORTHHIGH'"; }, {}},
    {"TrailingSpaceIsAChange",
     [](TestWriter& w) { w.schoolNumber_ = "'NorthHigh' "; },
     {"School Changed. Old='NorthHigh' new='NorthHigh' "}},
    {"NewVersion",
     [](TestWriter& w) { w.values[QStringLiteral("bridgeVersion_")] = QStringLiteral("1.1.2.3"); },
     {"Version Changed. Old=1.1.2.2 new=1.1.2.3"}},
    {"DsnBeforeSchool",
     [](TestWriter& w) {
         w.schoolNumber_ = "'043'";
         w.dsn = "SouthSIS";
     },
     {"DSN Changed. Old=NorthHighSIS new=SouthSIS", "School Changed. Old='NorthHigh' new='043'"}},
    {"EveryComparedSettingInListOrder",
     [](TestWriter& w) {
         w.values[QStringLiteral("bridgeVersion_")] = QStringLiteral("2");
         w.dsn = "D";
         w.district_ = "X";
         w.schoolNumber_ = "S";
         w.schoolYear_ = "Y";
         w.sisName_ = "N";
     },
     {"Version Changed. Old=1.1.2.2 new=2", "DSN Changed. Old=NorthHighSIS new=D", "District Changed. Old= new=X",
      "School Changed. Old='NorthHigh' new=S", "Year Changed. Old='27' new=Y", "SIS Changed. Old=korvadel-de new=N"}},
    {"UpdateDatesAreNotCompared", [](TestWriter& w) { w.updateDate_ = XDate::FromYMD(2026, 3, 15); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDEWriterReset, UndeletableEntryStopsTheResetWithTheComposedMessage)
{
    WriteFileBytes(out / "a.tdu", "x");
    fs::create_directories(out / "AATPbusy/.hidden");

    try {
        writer.DeleteUpdateFiles(writer.tdeFolder_);
        FAIL() << "no exception";
    } catch (const XException& e) {
        const std::string expected = "Error: Failed while trying to remove TDU Files.\n Please manually remove all "
                                     ".tdu files from the Import Directory, and try extracting again.\n"
                                     "Could not delete spec: "
                                     + (out / "AATPbusy/") + "\nExiting Extractor.";
        EXPECT_EQ(expected, e.what());
        EXPECT_TRUE(writer.HasLog(2, expected));
    }
    EXPECT_FALSE(fs::exists(out / "a.tdu"));
    EXPECT_TRUE(fs::exists(out / "AATPbusy/.hidden"));
}

TEST_F(TDEWriterReset, GlobalFolderCacheLosesItsCachedTables)
{
    fs::create_directories(elsewhere / "Attendance");
    {
        sqlite::Database global;
        global.Open(sqlite::DatabaseKey(), (elsewhere / "Attendance/Attendance.db").c_str());
        global.Execute("CREATE TABLE DAILY_ATT (x); CREATE TABLE PERIOD_ATT (x); CREATE TABLE OTHER (x);");
    }
    WriteFileBytes(out / "SchoolConfig.xml",
                   "<SchoolConfig>\r\n<GlobalFolder GlobalFolderValue=\"" + elsewhere.Path() + "\"/>\r\n"
                       "</SchoolConfig>\r\n");

    writer.StartWriter();

    EXPECT_EQ(elsewhere.Path(), writer.globalFolder_.path);
    EXPECT_TRUE(writer.attendanceDb_.IsOpen());
    EXPECT_FALSE(fs::exists(out / "SchoolConfig.xml"));
    writer.attendanceDb_.Execute("CREATE TABLE MARK (x)");
    sqlite::Database global;
    global.Open(sqlite::DatabaseKey(), (elsewhere / "Attendance/Attendance.db").c_str());
    sqlite::Query query(global);
    query.Prepare("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master ORDER BY name)");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ("MARK,OTHER", query.StringColumn(0));
}

TEST_F(TDEWriterReset, TdeCleaningSparesTheCustomFieldConfiguration)
{
    for (const char* file : {"korvadel.TDE", "other.tde", "CustomFieldConfig.tde", "Students.tef"}) {
        WriteFileBytes(out / file, "x");
    }

    writer.DeleteTDEFiles(writer.tdeFolder_);

    EXPECT_EQ((std::vector<std::string>{"CustomFieldConfig.tde", "Students.tef"}), Listing(out.Path()));
    EXPECT_TRUE(writer.HasLog(8, "DeleteTDEFiles: Assigned import folder"));
}

}  // namespace
