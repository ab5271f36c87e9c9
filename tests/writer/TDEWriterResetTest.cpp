#include "writer/TDEWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "utility/Sqlite.h"
#include "writer/SchoolConfig.h"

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

// The first value the query gives on the database file, "" for none.
std::string FirstValue(const std::string& path, const char* sql)
{
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), path.c_str());
    sqlite::Query query(db);
    query.Prepare(sql);
    const char* value = query.Step() ? query.StringColumn(0) : nullptr;
    return value != nullptr ? value : "";
}

// How many settings a reader finds stored in the folder.
int StoredSettings(const XFileSpec& folder)
{
    XVector items(5, CompareSchoolConfigItems);
    ReadSchoolConfig(folder, &items);
    const int count = items.Count();
    DeleteSchoolConfigItems(&items);
    return count;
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

// The reset happens when the run publishes (here, with no set open, at the
// end of the export): until then the folder keeps every earlier file.
TEST_F(TDEWriterReset, FirstRunCountsAsChangedAndResetsTheFolderAtTheEnd)
{
    FillOutputFolder();
    fs::create_directory(elsewhere / "kept");
    WriteFileBytes(elsewhere / "kept/k.txt", "k");
    fs::create_directory_symlink(elsewhere / "kept", out / "AATPlink");
    writer.updateDate_ = XDate::FromYMD(2026, 3, 1);
    writer.updateDateTime_ = XDateTime(XDate::FromYMD(2026, 3, 1), XTime(0));
    const std::vector<std::string> before = Listing(out.Path());

    writer.StartWriter();

    EXPECT_TRUE(writer.HasLog(7, "Bridge Configuration Changed."));
    EXPECT_TRUE(ChangedLines(writer).empty());
    EXPECT_EQ(before, Listing(out.Path()));
    EXPECT_TRUE(writer.updateDate_.IsNull());
    EXPECT_TRUE(writer.updateDateTime_.date.IsNull());
    EXPECT_TRUE(writer.updateDateTime_.time.IsNull());
    EXPECT_TRUE(writer.HasLog(7, "Import Folder: " + out.Path()));

    writer.FinishExport();

    EXPECT_EQ((std::vector<std::string>{"Attendance", "SchoolConfig.xml", "StudentCustomConfig.txt", "Students.tef",
                                        "korvadel.TDE"}),
              Listing(out.Path()));
    EXPECT_TRUE(fs::exists(elsewhere / "kept/k.txt"));
    EXPECT_FALSE(writer.attendanceDb_.IsOpen());
    EXPECT_TRUE(writer.HasLog(8, "Found PAT Folder"));
    EXPECT_TRUE(writer.HasLog(8, "Deleted DAT Folder"));
}

// A run after a change of settings starts from no stored settings and fills
// a fresh cache beside the folder's own; the earlier update files, settings
// and cache stay until the run publishes. Then the fresh cache, with its
// marks, takes the cache's name; a run that never publishes leaves
// everything as it was.
class TDEWriterResetRun : public TDEWriterReset {
protected:
    void SetUp() override
    {
        writer.SaveSchoolConfig();
        WriteFileBytes(out / "Update 20260315101500.TDU", "unread");
        ASSERT_TRUE(writer.SetAttendanceDatabase(out.Path().c_str()));
        writer.attendanceDb_.Execute("CREATE TABLE DAILY_ATT (stdkey TEXT, oldcode TEXT)");
        writer.attendanceDb_.Execute("INSERT INTO DAILY_ATT VALUES ('earlier', 'A')");
        writer.attendanceDb_.Close();
        savedSettings = ReadFileBytes(out / "SchoolConfig.xml");
        earlierCache = ReadFileBytes(cache);
        writer.importSet_.Open(XFileSpec((out / "BridgeRun.journal").c_str()),
                               {"*.tdu", "SchoolConfig.xml", "Attendance/Attendance.db",
                                "Attendance/Attendance.db-journal"});
        writer.schoolYear_ = "'28'";
    }

    // The run: the fresh cache filled and its row marked.
    void Fill()
    {
        writer.StartWriter();
        EXPECT_EQ(0, StoredSettings(writer.tdeFolder_)) << "the stored settings are set aside";
        ASSERT_TRUE(writer.SetAttendanceDatabase(out.Path().c_str()));
        writer.attendanceDb_.Execute("CREATE TABLE DAILY_ATT (stdkey TEXT, oldcode TEXT)");
        writer.attendanceDb_.Execute("INSERT INTO DAILY_ATT VALUES ('fresh', NULL)");
        writer.attendanceMarks_.Begin(writer.attendanceDb_);
        writer.attendanceDb_.Execute("UPDATE DAILY_ATT SET oldcode = 'T'");
    }

    void ExpectTheEarlierFolder()
    {
        EXPECT_EQ(savedSettings, ReadFileBytes(out / "SchoolConfig.xml"));
        EXPECT_EQ("unread", ReadFileBytes(out / "Update 20260315101500.TDU"));
        EXPECT_EQ(earlierCache, ReadFileBytes(cache));
    }

    const std::string cache = out / "Attendance/Attendance.db";
    std::string savedSettings;
    std::string earlierCache;
};

TEST_F(TDEWriterResetRun, ReplacesTheEarlierFilesAtThePublication)
{
    Fill();
    ExpectTheEarlierFolder();

    writer.FinishExport();

    EXPECT_EQ((std::vector<std::string>{"Attendance", "Attendance/Attendance.db", "SchoolConfig.xml"}),
              Listing(out.Path()));
    EXPECT_EQ("fresh:T", FirstValue(cache, "SELECT group_concat(stdkey || ':' || oldcode) FROM DAILY_ATT"));
    EXPECT_NE(savedSettings, ReadFileBytes(out / "SchoolConfig.xml"));
    EXPECT_EQ(14, StoredSettings(writer.tdeFolder_)) << "the new settings are read";
}

TEST_F(TDEWriterResetRun, ThatNeverPublishesLeavesEverythingAsItWas)
{
    Fill();

    writer.AbandonUnpublished();
    writer.importSet_.Discard();

    ExpectTheEarlierFolder();
    EXPECT_EQ((std::vector<std::string>{"Attendance", "Attendance/Attendance.db", "SchoolConfig.xml",
                                        "Update 20260315101500.TDU"}),
              Listing(out.Path()));
    EXPECT_EQ(14, StoredSettings(writer.tdeFolder_)) << "the stored settings are read again";
}

// A folder of the output folder that is a link to a folder elsewhere loses
// the link; what it leads to, the cache file included, stays.
struct LinkedFolderCase {
    const char* name;
    const char* folder;
    const char* file;
    void (TDEWriter::*reset)(XFileSpec folder);
};

void PrintTo(const LinkedFolderCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterResetLinkedFolder : public TDEWriterReset, public ::testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(TDEWriterResetLinkedFolder, IsRemovedNotEmptied)
{
    const LinkedFolderCase& c = GetParam();
    fs::create_directory(elsewhere / "linked");
    WriteFileBytes(elsewhere / (std::string("linked/") + c.file), "kept");
    fs::create_directory_symlink(elsewhere / "linked", out / c.folder);

    (writer.*c.reset)(writer.tdeFolder_);

    EXPECT_FALSE(fs::exists(fs::symlink_status(out / c.folder)));
    EXPECT_EQ("kept", ReadFileBytes(elsewhere / (std::string("linked/") + c.file)));
}

const LinkedFolderCase kLinkedFolderCases[] = {
    {"WorkingFolder", "PAT", "p.txt", &TDEWriter::DeleteWorkingFolders},
    {"AttendanceFolder", "Attendance", "Attendance.db", &TDEWriter::DeleteUpdateFiles},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterResetLinkedFolder, ::testing::ValuesIn(kLinkedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDEWriterReset, EmptyFolderResetLogsOnlyWhatItFound)
{
    writer.DeleteWorkingFolders(writer.tdeFolder_);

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

TEST_F(TDEWriterReset, UndeletableFileStopsTheResetWithTheComposedMessage)
{
    WriteFileBytes(out / "a.tdu", "x");
    fs::create_directories(out / "SchoolConfig.xml/inside");

    try {
        writer.DeleteUpdateFiles(writer.tdeFolder_);
        FAIL() << "no exception";
    } catch (const XException& e) {
        const std::string expected = "Error: Failed while trying to remove TDU Files.\n Please manually remove all "
                                     ".tdu files from the Import Directory, and try extracting again.\n"
                                     "Could not delete spec: "
                                     + (out / "SchoolConfig.xml") + "\nExiting Extractor.";
        EXPECT_EQ(expected, e.what());
        EXPECT_TRUE(writer.HasLog(2, expected));
    }
    EXPECT_FALSE(fs::exists(out / "a.tdu"));
}

// Once the run has published, a working folder that cannot go is only left
// over: it is logged, and the run stands.
TEST_F(TDEWriterReset, UndeletableWorkingFolderIsLoggedAndLeft)
{
    fs::create_directories(out / "AATPbusy/.hidden");
    fs::create_directories(out / "DAT/d");

    writer.DeleteWorkingFolders(writer.tdeFolder_);

    EXPECT_TRUE(writer.HasLog(3, "The reset of the output folder left an entry behind: Could not delete spec: " +
                                     (out / "AATPbusy/")));
    EXPECT_TRUE(fs::exists(out / "AATPbusy/.hidden"));
    EXPECT_FALSE(fs::exists(out / "DAT"));
}

// The global folder's cache is no cache of the run; its cached tables go
// only once the run has published.
TEST_F(TDEWriterReset, GlobalFolderCacheLosesItsCachedTablesAtTheEnd)
{
    const std::string global = elsewhere / "Attendance/Attendance.db";
    fs::create_directories(elsewhere / "Attendance");
    {
        sqlite::Database db;
        db.Open(sqlite::DatabaseKey(), global.c_str());
        db.Execute("CREATE TABLE DAILY_ATT (x); CREATE TABLE PERIOD_ATT (x); CREATE TABLE OTHER (x);");
    }
    WriteFileBytes(out / "SchoolConfig.xml",
                   "<SchoolConfig>\r\n<GlobalFolder GlobalFolderValue=\"" + elsewhere.Path() + "\"/>\r\n"
                       "</SchoolConfig>\r\n");
    const char kTables[] = "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master ORDER BY name)";

    writer.StartWriter();

    EXPECT_EQ(elsewhere.Path(), writer.globalFolder_.path);
    EXPECT_FALSE(writer.attendanceDb_.IsOpen());
    EXPECT_TRUE(fs::exists(out / "SchoolConfig.xml"));
    EXPECT_EQ("DAILY_ATT,OTHER,PERIOD_ATT", FirstValue(global, kTables));

    writer.FinishExport();

    EXPECT_EQ("OTHER", FirstValue(global, kTables));
    EXPECT_FALSE(writer.attendanceDb_.IsOpen());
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
