#include "writer/TDEWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include "TestWriter.h"
#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "attendance/AttendanceCache.h"
#include "utility/Sqlite.h"
#include "writer/SchoolConfig.h"
#include "writer/TaskLogSink.h"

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

// How many settings the folder's SchoolConfig.xml holds.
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
                                 "AATPfolder/x.txt", "Folder.TDU/x.txt"}) {
            fs::create_directories(fs::path(out / file).parent_path());
            WriteFileBytes(out / file, "x");
        }
        fs::create_directory(out / "Attendance");
        FirstValue(out / "Attendance/Attendance.db", "CREATE TABLE DAILY_ATT (stdkey TEXT)");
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

    EXPECT_EQ((std::vector<std::string>{"Attendance", "Folder.TDU", "Folder.TDU/x.txt", "SchoolConfig.xml",
                                        "StudentCustomConfig.txt", "Students.tef", "korvadel.TDE"}),
              Listing(out.Path()));
    EXPECT_TRUE(fs::exists(elsewhere / "kept/k.txt"));
    EXPECT_FALSE(writer.publication_.Cache().IsOpen());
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
        sqlite::Database& earlier = writer.publication_.Cache().Database();
        earlier.Execute("CREATE TABLE DAILY_ATT (stdkey TEXT, oldcode TEXT)");
        earlier.Execute("INSERT INTO DAILY_ATT VALUES ('earlier', 'A')");
        writer.publication_.Cache().Close();
        savedSettings = ReadFileBytes(out / "SchoolConfig.xml");
        earlierCache = ReadFileBytes(cache);
        writer.publication_.Open();
        writer.schoolYear_ = "'28'";
    }

    // The run: the fresh cache filled and its row marked.
    void Fill()
    {
        writer.StartWriter();
        EXPECT_TRUE(writer.publication_.IsResetting());
        EXPECT_TRUE(writer.StoredOverlapInDays().Length() == 0 && writer.StoredUpdateDate().IsNull())
            << "the stored settings are set aside";
        EXPECT_EQ(14, StoredSettings(writer.tdeFolder_)) << "the earlier settings stay in place";
        ASSERT_TRUE(writer.SetAttendanceDatabase(out.Path().c_str()));
        sqlite::Database& fresh = writer.publication_.Cache().Database();
        fresh.Execute("CREATE TABLE DAILY_ATT (stdkey TEXT, oldcode TEXT)");
        fresh.Execute("INSERT INTO DAILY_ATT VALUES ('fresh', NULL)");
        writer.publication_.Cache().KeepReads();
        writer.publication_.Cache().BeginMarks();
        fresh.Execute("UPDATE DAILY_ATT SET oldcode = 'T'");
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
    EXPECT_FALSE(writer.publication_.IsResetting());
    EXPECT_EQ(14, StoredSettings(writer.tdeFolder_)) << "the new settings are in place";
}

// The files SQLite keeps beside the earlier cache (its rollback journal,
// the log and index of WAL mode) go with it: beside the fresh cache they
// would be played back into it.
TEST_F(TDEWriterResetRun, TakesTheEngineFilesOfTheEarlierCacheAway)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        WriteFileBytes(cache + suffix, "the earlier cache's");
    }
    Fill();

    writer.FinishExport();

    EXPECT_EQ((std::vector<std::string>{"Attendance", "Attendance/Attendance.db", "SchoolConfig.xml"}),
              Listing(out.Path()));
}

TEST_F(TDEWriterResetRun, ThatNeverPublishesLeavesEverythingAsItWas)
{
    Fill();

    writer.publication_.Abandon();

    ExpectTheEarlierFolder();
    EXPECT_EQ((std::vector<std::string>{"Attendance", "Attendance/Attendance.db", "SchoolConfig.xml",
                                        "Update 20260315101500.TDU"}),
              Listing(out.Path()));
    EXPECT_FALSE(writer.publication_.IsResetting()) << "the stored settings are read again";
}

// An update file of the reset whose name another file took meanwhile is
// left out: its rows stay unmarked in the fresh cache, so the next run sends
// them.
TEST_F(TDEWriterResetRun, UpdateFileLeftOutLeavesItsRowsUnmarked)
{
    Fill();
    const XFileSpec update((out / "Update 20990101000000.TDU").c_str());
    WriteFileBytes(out / "Update 20990101000000.TDU.partial", "the rows");
    ASSERT_TRUE(writer.publication_.Files().Add(update, platform::Publication::kKeepExisting));
    WriteFileBytes(update.path, "taken");

    writer.FinishExport();

    EXPECT_EQ("fresh:", FirstValue(cache, "SELECT stdkey || ':' || ifnull(oldcode, '') FROM DAILY_ATT"));
    EXPECT_EQ("taken", ReadFileBytes(update.path));
    EXPECT_TRUE(writer.HasLog(3, "A file of the import set found its name taken and was left out; the attendance "
                                 "rows are sent again."));
}

// An Attendance folder that is a link leads elsewhere: the reset's fresh
// cache waits in a real folder of the output folder, and only the
// publication replaces the link, as a link; a reset that never publishes
// leaves it. What it leads to stays as it was either way.
struct LinkedCacheFolderCase {
    const char* name;
    bool publishes;
};

void PrintTo(const LinkedCacheFolderCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterResetLinkedCacheFolder : public TDEWriterResetRun,
                                        public ::testing::WithParamInterface<LinkedCacheFolderCase> {};

TEST_P(TDEWriterResetLinkedCacheFolder, IsReplacedOnlyAtThePublication)
{
    fs::rename(out / "Attendance", elsewhere / "linked");
    fs::create_directory_symlink(elsewhere / "linked", out / "Attendance");
    const std::string target = ReadFileBytes(elsewhere / "linked/Attendance.db");
    Fill();
    EXPECT_TRUE(fs::is_symlink(out / "Attendance"));

    if (GetParam().publishes) {
        writer.FinishExport();
        EXPECT_FALSE(fs::is_symlink(out / "Attendance"));
        EXPECT_EQ("fresh:T", FirstValue(cache, "SELECT group_concat(stdkey || ':' || oldcode) FROM DAILY_ATT"));
    } else {
        writer.publication_.Abandon();
        EXPECT_TRUE(fs::is_symlink(out / "Attendance"));
    }
    EXPECT_FALSE(fs::exists(out / "Attendance.partial"));
    EXPECT_EQ(target, ReadFileBytes(elsewhere / "linked/Attendance.db"));
    EXPECT_EQ((std::vector<std::string>{"Attendance.db"}), Listing(elsewhere / "linked"));
}

const LinkedCacheFolderCase kLinkedCacheFolderCases[] = {
    {"Published", true},
    {"Abandoned", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterResetLinkedCacheFolder, ::testing::ValuesIn(kLinkedCacheFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A working folder that is a link to a folder elsewhere loses the link;
// what it leads to stays.
TEST_F(TDEWriterReset, LinkedWorkingFolderIsRemovedNotEmptied)
{
    fs::create_directory(elsewhere / "linked");
    WriteFileBytes(elsewhere / "linked/p.txt", "kept");
    fs::create_directory_symlink(elsewhere / "linked", out / "PAT");

    writer.DeleteWorkingFolders(writer.tdeFolder_);

    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "PAT")));
    EXPECT_EQ("kept", ReadFileBytes(elsewhere / "linked/p.txt"));
}

// A kill while a published reset committed its fresh cache leaves the
// cache's rollback journal under the partial name: the next run plays it
// back before the journal of the publication gives the file the cache's
// name, where the rollback journal would not follow it.
TEST(TDEWriterResetResumed, FreshCacheCutShortInItsCommitIsRolledBackFirst)
{
    ScopedTempDir out;
    const std::string fresh = out / "Attendance/Attendance.db.partial";
    fs::create_directory(out / "Attendance");
    FirstValue(fresh, "CREATE TABLE T (k INTEGER PRIMARY KEY, oldcode TEXT, pad TEXT)");
    FirstValue(fresh, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 400) "
                      "INSERT INTO T SELECT k, NULL, printf('%.200c', 'x') FROM n");
    WriteFileBytes(out / "BridgeRun.journal", "replace Attendance/Attendance.db\nend\n");
    const ChildResult child = RunInChild([&] {
        sqlite::Database database;
        database.Open(sqlite::DatabaseKey(), fresh.c_str());
        // A small page cache spills the marks into the file before the commit.
        database.Execute("PRAGMA cache_size = 2");
        database.Execute("begin transaction");
        database.Execute("UPDATE T SET oldcode = 'A'");
        KillSelf();
    });
    ASSERT_TRUE(child.killed);
    ASSERT_TRUE(fs::exists(fresh + "-journal"));

    TestWriter next(out.Path());

    EXPECT_FALSE(fs::exists(out / "BridgeRun.journal"));
    EXPECT_FALSE(fs::exists(fresh));
    const std::string cache = out / "Attendance/Attendance.db";
    EXPECT_EQ("ok", FirstValue(cache, "PRAGMA integrity_check"));
    EXPECT_EQ("0", FirstValue(cache, "SELECT count(*) FROM T WHERE oldcode IS NOT NULL"));
}

TEST_F(TDEWriterReset, EmptyFolderResetLogsOnlyWhatItFound)
{
    writer.DeleteWorkingFolders(writer.tdeFolder_);

    EXPECT_TRUE(writer.HasLog(8, "Appended PAT"));
    EXPECT_TRUE(writer.HasLog(8, "Appended DAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Found PAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Found DAT Folder"));
    EXPECT_FALSE(writer.HasLog(8, "Iterating AATP Folder"));
}

// What a run that saved the same settings finds of the attendance cache.
enum class CacheFound { kHoldingTables, kEmptyFile, kNoTables, kNoFile, kNoFolder, kLinkedFolder };

// What the folder's update files carry (daily rows, or period rows only); a
// file a tool cut short may end without its last line's end.
enum class UpdatesFound { kRows, kPeriodRows, kEmptySections, kEmptySectionsCutShort, kNoSections, kNone };

struct KeptSettingsCase {
    const char* name;
    UpdatesFound updates;
    CacheFound cache;
    // The run starts over as it opens the cache: the host holds rows that
    // no cache knows.
    bool resets;
};

void PrintTo(const KeptSettingsCase& c, std::ostream* os) { *os << c.name; }

// An update file as a run writes it, up to its first section's end.
std::string UpdateFile(UpdatesFound updates)
{
    std::string text = "// Brantwell Data Extractor for Korvadel\r\n#pragma update \"20260315101500\"\r\n\r\n";
    if (updates == UpdatesFound::kNoSections) {
        return text + "//  Timing \r\n";
    }
    text += "// Cached Daily Attendance\r\nAttStdRef\tAttDate\tAttTimeFrameRef\tAttAttCodeRef\r\n";
    if (updates == UpdatesFound::kRows) {
        text += "1001\t04/09/2025\t\tAE\r\n";
    }
    text += "*\r\n\r\n// Cached Period Attendance\r\nAttStdRef\tAttDate\tAttSecRef\tAttAttCodeRef\r\n";
    if (updates == UpdatesFound::kPeriodRows) {
        text += "1001\t04/09/2025\t14001\t12001\r\n";
    }
    text += "*\r\n";
    return updates == UpdatesFound::kEmptySectionsCutShort ? text.substr(0, text.size() - 1) : text;
}

class TDEWriterKeptSettings : public TDEWriterReset, public ::testing::WithParamInterface<KeptSettingsCase> {};

// Settings of this run are no change, so the run starts the folder over only
// for what it finds as it opens the cache: a folder that leads elsewhere,
// or a cache without the table of a kind whose rows the update files carry
// (none, no folder, a file without its tables, empty as a crash leaves it
// or emptied by a tool, or without that one table).
// Every earlier file stays until the run publishes; a cache is made where
// it stands only where no update file carries a row.
TEST_P(TDEWriterKeptSettings, StartsOverOnlyWhereTheHostHoldsRowsNoCacheKnows)
{
    const KeptSettingsCase& c = GetParam();
    writer.SaveSchoolConfig();
    if (c.updates != UpdatesFound::kNone) {
        WriteFileBytes(out / "Update 20260315101500.TDU", UpdateFile(UpdatesFound::kNoSections));
        WriteFileBytes(out / "Update 20260316101500.TDU", UpdateFile(c.updates));
    }
    const std::string cache = out / "Attendance/Attendance.db";
    if (c.cache == CacheFound::kLinkedFolder) {
        fs::create_directory(elsewhere / "linked");
        FirstValue(elsewhere / "linked/Attendance.db", "CREATE TABLE DAILY_ATT (stdkey TEXT)");
        fs::create_directory_symlink(elsewhere / "linked", out / "Attendance");
    } else if (c.cache != CacheFound::kNoFolder) {
        fs::create_directory(out / "Attendance");
    }
    if (c.cache == CacheFound::kHoldingTables) {
        sqlite::Database database;
        database.Open(sqlite::DatabaseKey(), cache.c_str());
        TaskLogSink log(writer);
        Attendance::Cache sound(database, log);
        ASSERT_TRUE(Attendance::CreateTable(sound, "DAILY_ATT"));
    } else if (c.cache == CacheFound::kNoTables) {
        FirstValue(cache, "CREATE TABLE DAILY_ATT (stdkey TEXT)");
        FirstValue(cache, "DROP TABLE DAILY_ATT");
    } else if (c.cache == CacheFound::kEmptyFile) {
        WriteFileBytes(cache, "");
    }
    const std::vector<std::string> before = Listing(out.Path());
    writer.publication_.Open();

    writer.StartWriter();
    EXPECT_TRUE(writer.HasLog(7, "Bridge Configuration Did Not Change."));
    EXPECT_FALSE(writer.publication_.IsResetting());
    writer.publication_.OpenCache();

    EXPECT_EQ(c.resets, writer.publication_.IsResetting());
    const bool lost = c.resets && c.cache != CacheFound::kLinkedFolder;
    const std::string table = c.updates == UpdatesFound::kPeriodRows ? "PERIOD_ATT" : "DAILY_ATT";
    EXPECT_EQ(lost, writer.HasLog(4, "The attendance cache of " + out.Path() + " is missing, empty or lacks its table " +
                                         table + " while the folder's update files carry rows of it; the run sends "
                                         "all attendance anew and replaces the update files when it publishes."));
    EXPECT_TRUE(ChangedLines(writer).empty());
    EXPECT_EQ(14, writer.configItems_.Count());
    const char* opened = !c.resets                                ? "Attendance/Attendance.db"
                         : c.cache == CacheFound::kLinkedFolder ? "Attendance.partial/Attendance.db"
                                                                : "Attendance/Attendance.db.partial";
    EXPECT_EQ(out / opened, writer.publication_.CacheFile().path);
    writer.publication_.Abandon();
    std::vector<std::string> after = Listing(out.Path());
    // What the run made for its cache: the folder, and the cache itself
    // where it fills one at its name.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const std::string& name) {
                                   return std::find(before.begin(), before.end(), name) == before.end() &&
                                          (name == "Attendance" || (!c.resets && name == opened));
                               }),
                after.end());
    EXPECT_EQ(before, after) << "the earlier files stay, and no fresh cache";
}

const KeptSettingsCase kKeptSettingsCases[] = {
    {"CacheBesideRows", UpdatesFound::kRows, CacheFound::kHoldingTables, false},
    // The cache holds the daily table only: the period rows the host holds
    // are no cache's.
    {"CacheWithoutThePeriodTableBesidePeriodRows", UpdatesFound::kPeriodRows, CacheFound::kHoldingTables, true},
    {"EmptyCacheBesideRows", UpdatesFound::kRows, CacheFound::kEmptyFile, true},
    {"CacheWithoutTablesBesideRows", UpdatesFound::kRows, CacheFound::kNoTables, true},
    {"NoCacheBesideRows", UpdatesFound::kRows, CacheFound::kNoFile, true},
    {"NoCacheFolderBesideRows", UpdatesFound::kRows, CacheFound::kNoFolder, true},
    {"LinkedCacheFolderBesideRows", UpdatesFound::kRows, CacheFound::kLinkedFolder, true},
    {"LinkedCacheFolderBesideNoUpdateFiles", UpdatesFound::kNone, CacheFound::kLinkedFolder, true},
    // Nothing the host holds came from a cache: runs without attendance
    // sent their update files, or runs whose sections were empty.
    {"NoCacheBesideUpdateFilesWithoutSections", UpdatesFound::kNoSections, CacheFound::kNoFile, false},
    {"NoCacheFolderBesideEmptySections", UpdatesFound::kEmptySections, CacheFound::kNoFolder, false},
    {"CacheWithoutTablesBesideEmptySections", UpdatesFound::kEmptySections, CacheFound::kNoTables, false},
    {"NoCacheBesideEmptySectionsCutShort", UpdatesFound::kEmptySectionsCutShort, CacheFound::kNoFile, false},
    {"NoCacheNorUpdateFiles", UpdatesFound::kNone, CacheFound::kNoFile, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterKeptSettings, ::testing::ValuesIn(kKeptSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the host holds cannot be told from an update file that cannot be
// read: the run fails rather than start over or make a cache on a guess.
TEST_F(TDEWriterReset, LostCacheBesideAnUnreadableUpdateFileFailsTheRun)
{
    writer.SaveSchoolConfig();
    fs::create_directory(out / "Unread.TDU.target");
    fs::create_symlink(out / "Unread.TDU.target", out / "Unread.TDU");
    writer.publication_.Open();
    writer.StartWriter();

    try {
        writer.publication_.OpenCache();
        ADD_FAILURE() << "opened";
    } catch (const XException& e) {
        EXPECT_EQ("Could not read the update file " + out.Path() + "Unread.TDU (it is a symbolic link)",
                  std::string(e.what()));
    }
    EXPECT_FALSE(writer.publication_.IsResetting());
    EXPECT_FALSE(fs::exists(out / "Attendance/Attendance.db"));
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

// What stands where the fresh cache goes and is none of a reset's leftovers
// stops the reset before anything changed, and the failure names it.
TEST_F(TDEWriterReset, EntryInTheWayOfTheFreshCacheIsNamed)
{
    fs::create_directories(out / "Attendance/Attendance.db.partial/inside");

    try {
        writer.StartWriter();
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("The fresh attendance cache cannot be made: " + (out / "Attendance/Attendance.db.partial") +
                      " is in the way (Is a directory).",
                  e.what());
    }
    EXPECT_TRUE(fs::exists(out / "Attendance/Attendance.db.partial/inside"));
    writer.publication_.Abandon();
}

// The Attendance folder swapped for a link to a folder elsewhere as a reset
// clears what an earlier one left there: the removal acts in the folder it
// reached (moved aside here), and what the link leads to stays.
TEST_F(TDEWriterReset, LeftoverFreshCacheGoesFromTheFolderReachedNeverThroughALinkSwappedIn)
{
    fs::create_directory(out / "Attendance");
    WriteFileBytes(out / "Attendance/Attendance.db.partial", "left by a reset");
    WriteFileBytes(elsewhere / "Attendance.db.partial", "theirs");

    const ChildResult child = RunInChildActingAtCall(
        {SYS_unlink, SYS_unlinkat},
        [&] { SwapFolderForALink(out / "Attendance", out / "Reached", elsewhere.Path()); },
        [&] { writer.publication_.StartReset(); });

    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("theirs", ReadFileBytes(elsewhere / "Attendance.db.partial"));
    EXPECT_FALSE(fs::exists(out / "Reached/Attendance.db.partial"));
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

// The global folder the settings name: its cache, where one of its own
// stands there, is no cache of the run and loses its cached tables once the
// run has published; nothing is made there. The output folder named another
// way (spelled otherwise, or through a link) holds the cache the reset has
// just published, which keeps its tables.
struct GlobalFolderCase {
    const char* name;
    // Sets the global folder up and answers the value the settings keep.
    std::function<std::string(const std::string& out, const std::string& elsewhere)> make;
    // The tables its cache keeps; null when nothing there may change.
    const char* cacheKeeps;
};

void PrintTo(const GlobalFolderCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterResetGlobalFolder : public TDEWriterResetRun, public ::testing::WithParamInterface<GlobalFolderCase> {};

TEST_P(TDEWriterResetGlobalFolder, LosesOnlyTheCachedTablesOfACacheOfItsOwn)
{
    const GlobalFolderCase& c = GetParam();
    const std::string value = c.make(out.Path(), elsewhere.Path());
    std::string settings = ReadFileBytes(out / "SchoolConfig.xml");
    ReplaceAll(settings, "GlobalFolderValue=\"\"", "GlobalFolderValue=\"" + value + "\"");
    WriteFileBytes(out / "SchoolConfig.xml", settings);
    const std::vector<std::string> before = Listing(elsewhere.Path());
    const std::string globalCache = elsewhere / "Attendance/Attendance.db";
    const char kTables[] = "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master ORDER BY name)";
    const std::string tablesBefore = c.cacheKeeps != nullptr ? FirstValue(globalCache, kTables) : "";

    Fill();

    EXPECT_EQ(value, writer.globalFolder_.path);
    EXPECT_EQ(before, Listing(elsewhere.Path()));
    EXPECT_EQ(tablesBefore, c.cacheKeeps != nullptr ? FirstValue(globalCache, kTables) : "") << "before the publication";

    writer.FinishExport();

    EXPECT_EQ("fresh:T", FirstValue(cache, "SELECT group_concat(stdkey || ':' || oldcode) FROM DAILY_ATT"))
        << "the published cache lost its table";
    EXPECT_EQ(before, Listing(elsewhere.Path())) << "made in the global folder";
    if (c.cacheKeeps != nullptr) {
        EXPECT_EQ(c.cacheKeeps, FirstValue(globalCache, kTables));
    }
    EXPECT_FALSE(writer.globalCacheDb_.IsOpen());
}

// The cache a global folder holds of its own.
void MakeGlobalCache(const std::string& folder)
{
    fs::create_directories(folder + "Attendance");
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), (folder + "Attendance/Attendance.db").c_str());
    db.Execute("CREATE TABLE DAILY_ATT (x); CREATE TABLE PERIOD_ATT (x); CREATE TABLE OTHER (x);");
}

const GlobalFolderCase kGlobalFolderCases[] = {
    {"CacheOfItsOwn",
     [](const std::string&, const std::string& elsewhere) {
         MakeGlobalCache(elsewhere);
         return elsewhere;
     },
     "OTHER"},
    {"NoCache", [](const std::string&, const std::string& elsewhere) { return elsewhere; }, nullptr},
    {"CacheFolderWithoutACache",
     [](const std::string&, const std::string& elsewhere) {
         fs::create_directory(elsewhere + "Attendance");
         return elsewhere;
     },
     nullptr},
    {"CacheFolderLinkedToAFolderWithoutACache",
     [](const std::string&, const std::string& elsewhere) {
         fs::create_directory(elsewhere + "linked");
         fs::create_directory_symlink(elsewhere + "linked", elsewhere + "Attendance");
         return elsewhere;
     },
     nullptr},
    {"OutputFolderEndingInADot", [](const std::string& out, const std::string&) { return out + "./"; }, nullptr},
    {"OutputFolderWithADoubledSlash", [](const std::string& out, const std::string&) { return out + "/"; }, nullptr},
    {"LinkToTheOutputFolder",
     [](const std::string& out, const std::string& elsewhere) {
         fs::create_directory_symlink(out, elsewhere + "out");
         return elsewhere + "out/";
     },
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterResetGlobalFolder, ::testing::ValuesIn(kGlobalFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
