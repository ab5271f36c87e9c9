// Faults from outside, forced on the real program in the folder of an
// earlier run: each ends "Failed" with its reason in the status file and
// writes finished.tmp (or, where the status cannot be written, leaves no
// finished.tmp beside the earlier one; where it never held the folder,
// which another run may hold, leaves both status files as they were),
// leaves the earlier run's import files (unless some had taken their new
// names already: then the journal stands), update files and sent marks as
// they were, marks nothing as sent that no update file carries, and the
// next clean run sends everything. A stop once the files take their names
// stops nothing, a host that stops reading costs only the lines it did not
// read, and the output folder swapped for a link while the run works
// changes nothing outside it.
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "engine/support/SweptPoints.h"
#include "faults/FaultRun.h"
#include "support/PlantedEntry.h"
#include "support/TestSupport.h"
#include "utility/ScopeExit.h"
#include "utility/Sqlite.h"

namespace fs = std::filesystem;

namespace {

// How the run with the fault ends.
enum class Ending {
    kFailed,     // "Failed on extraction. " and the reason
    kRefused,    // "Failed" and the refusal of its command line
    kNoStatus,   // an error line; the earlier status stands, without finished.tmp
    // An error line; the status files stand as they were: the run never held
    // the folder, which another run may hold.
    kWritesNothing,
    // "Failed on extraction. " and the reason, once some files of the set had
    // their names: the journal stands for the next run, nothing is marked.
    kFailedInThePublication,
    kSucceeded,  // the fault came too late to undo anything, or cost nothing
};

// The drivers a fault is forced with. SQLite alone where the fault comes
// before any database is read or is forced on the SQLite source's file;
// PostgreSQL alone where only its driver has what the fault meets; both
// where the fault ends the run while it reads the source (a statement of the
// driver open). A fault that ends the run once its reading is done, or that
// ends no run, meets no driver: SQLite in the default suite, both in the
// full sweep (FullSweep).
enum class Drivers { kSqlite, kPostgres, kBoth, kEither };

struct FaultCase {
    const char* name;
    Drivers drivers;
    // Runs the next day in the folder with the fault forced on the program.
    std::function<ProgramResult(SampleRun& run)> run;
    Ending ending;
    // What the status (or, for kNoStatus, the error line; for a run that
    // succeeds, a line of its output) says, as a pattern; "<out>" stands for
    // the output folder.
    const char* says;
    // What was changed in the earlier run's folder before, if anything.
    std::function<void(const std::string& folder)> change = nullptr;
    // The change of settings makes every run reset the folder until one
    // publishes: the host gets all attendance anew.
    bool resets = false;
};

// The fault on the next day's run: calls on files of the output folder.
std::function<ProgramResult(SampleRun&)> Inject(std::vector<std::string> files, std::string calls,
                                                std::string action)
{
    return [files, calls, action](SampleRun& run) {
        return run.Run(InjectedFault{InOutputFolder(run.Folder(), files), calls, action}, kSampleNextDay);
    };
}

std::function<ProgramResult(SampleRun&)> RunWith(std::vector<std::string> options)
{
    return [options](SampleRun& run) { return run.Run(kSampleNextDay, options); };
}

// The path through which the next day's run in the folder reaches the
// cache's folder (its descriptor's), found once per sample.
std::string HeldCacheFolder(SampleRun& run)
{
    static std::map<const EngineOnSample*, std::string> held;
    std::string& folder = held[&run.Sample()];
    if (folder.empty()) {
        folder = run.HeldCacheFolder(kSampleNextDay);
        EXPECT_FALSE(folder.empty()) << "the run opened no cache through its folder";
    }
    return folder;
}

// The fault at the first write of file (the rollback journal of the
// cache, or the cache itself) from the moment the run's last cache
// transaction, the marks', opened its journal: counted once per sample and
// file on a recorded run of a copy of the folder, so no change of the fill
// moves it. The journal is opened through the cache's folder, and written
// by its descriptor, which strace names by the file's path.
std::function<ProgramResult(SampleRun&)> AtTheMarks(std::string action,
                                                    std::string file = "Attendance/Attendance.db-journal")
{
    return [action, file](SampleRun& run) {
        static std::map<std::pair<const EngineOnSample*, std::string>, int> firstWrites;
        const std::string journal = "Attendance.db-journal";
        const std::string opened = HeldCacheFolder(run) + journal;
        const auto paths = [&file, &journal, &opened](const std::string& folder) {
            return std::vector<std::string>{folder + "/Attendance/" + journal, folder + "/" + file, opened};
        };
        int& first = firstWrites[{&run.Sample(), file}];
        if (first == 0) {
            for (const RecordedCall& call : run.RecordedCalls("openat,pwrite64", kSampleNextDay, paths)) {
                if (call.name == "openat" && call.line.find(journal) != std::string::npos) {
                    first = -1;
                } else if (call.name == "pwrite64" && first == -1 &&
                           call.line.find("/" + file + ">") != std::string::npos) {
                    first = call.ordinal;
                }
            }
        }
        return run.Run(InjectedFault{paths(run.Folder()), "pwrite64", action + ":when=" + std::to_string(first)},
                       kSampleNextDay);
    };
}

// Where the table's root page lies in the SQLite file: a statement that
// reads the table reads that page first.
std::string RootPageOffset(const std::string& file, const std::string& table)
{
    sqlite::Database source;
    source.Open(sqlite::DatabaseKey(), file.c_str());
    sqlite::Query query(source);
    query.Prepare("SELECT (rootpage - 1) * (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                  "WHERE type = 'table' AND name = ?");
    query.BindText(1, table.c_str());
    EXPECT_TRUE(query.Step()) << table;
    return std::to_string(query.Int64Column(0));
}

// An I/O error at the run's first read of the table from the SQLite source
// (of its root page): counted once per sample on a recorded run of a copy
// of the folder, as the marks' write is.
std::function<ProgramResult(SampleRun&)> AtTheFirstReadOf(std::string table)
{
    return [table](SampleRun& run) {
        static std::map<std::pair<const EngineOnSample*, std::string>, int> firstReads;
        const std::string source = run.Sample().db.File();
        int& first = firstReads[{&run.Sample(), table}];
        if (first == 0) {
            const std::string offset = ", " + RootPageOffset(source, table) + ") = ";
            const auto sourceFile = [&source](const std::string&) { return std::vector<std::string>{source}; };
            for (const RecordedCall& call : run.RecordedCalls("pread64", kSampleNextDay, sourceFile)) {
                if (first == 0 && call.line.find(offset) != std::string::npos) {
                    first = call.ordinal;
                }
            }
            EXPECT_NE(0, first) << "the run did not read " << table;
        }
        return run.Run(InjectedFault{{source}, "pread64", "error=EIO:when=" + std::to_string(first)}, kSampleNextDay);
    };
}

// Which statement of a lookup a fault meets.
enum class LookupStatement { kCatalogueProbe, kQuery };

// An I/O error at the first read of the source in a statement of the lookup
// of a table, on the data source without the streaming settings, where the
// driver reads a result whole when its statement runs and reports a failed
// read there as it reports an unknown name. On SQLite that read is the one
// of the file's change counter that begins each statement's reading (16
// bytes at offset 24): of the query, the last before the first read of the
// table's root page; of the catalogue probe, the one before it (found once
// per sample on a recorded run, as the marks' write is). On PostgreSQL it
// is the first receive on the socket after the statement was sent.
std::function<ProgramResult(SampleRun&)> AtTheStatementOfALookup(std::string table, LookupStatement statement)
{
    return [table, statement](SampleRun& run) {
        const TestDatabase& db = run.Sample().db;
        db.SetStreaming(false);
        const ScopeExit streamingAgain([&db] { db.SetStreaming(true); });
        if (db.Driver() == TestDriver::kPostgres) {
            // The query names the table after FROM; the probe asks for it in
            // upper case.
            return RunWithSocketFault(run, {statement == LookupStatement::kCatalogueProbe ? "UPPER('" + table + "')"
                                                                                          : "FROM " + table + " "});
        }
        static std::map<std::tuple<const EngineOnSample*, std::string, LookupStatement>, int> ordinals;
        const std::string source = db.File();
        int& ordinal = ordinals[{&run.Sample(), table, statement}];
        if (ordinal == 0) {
            const std::string rootPage = ", " + RootPageOffset(source, table) + ") = ";
            const auto sourceFile = [&source](const std::string&) { return std::vector<std::string>{source}; };
            std::vector<int> statementStarts;
            for (const RecordedCall& call : run.RecordedCalls("pread64", kSampleNextDay, sourceFile)) {
                if (call.line.find(rootPage) != std::string::npos) {
                    const std::size_t back = statement == LookupStatement::kQuery ? 1 : 2;
                    ordinal = statementStarts.size() >= back ? statementStarts[statementStarts.size() - back] : -1;
                    break;
                }
                if (call.line.find(", 16, 24) = ") != std::string::npos) {
                    statementStarts.push_back(call.ordinal);
                }
            }
        }
        EXPECT_LT(0, ordinal) << "the run did not read " << table << " so";
        return run.Run(InjectedFault{{source}, "pread64", "error=EIO:when=" + std::to_string(ordinal)},
                       kSampleNextDay);
    };
}

// The next day's run with one array allocation failing, as out of memory:
// the first after the program sent a statement holding the text.
std::function<ProgramResult(SampleRun&)> OutOfMemoryAfter(std::string text)
{
    return [text](SampleRun& run) { return RunWithAllocationFault(run, AllocationFault{text, 0, ""}); };
}

// The next day's run with CUT_CODE a view of its rows whose DAYS_ABSENT
// overflows on one row (SQLite's abs of the smallest integer fails while the
// statement runs), on the data source with its streaming setting or
// without it; the table comes back afterwards.
std::function<ProgramResult(SampleRun&)> WithCutCodesOverflowing(bool streaming)
{
    return [streaming](SampleRun& run) {
        const SampleDatabase& db = run.Sample().db;
        db.Run("ALTER TABLE CUT_CODE RENAME TO CUT_CODE_ROWS;"
               "CREATE VIEW CUT_CODE AS SELECT PK_ID, YEAR, FK_SCHOOL, CUT_CODE, CUT_CODE_DESC, LEGALITY, "
               "CASE WHEN PK_ID = 12002 THEN abs(-9223372036854775807 - 1) ELSE DAYS_ABSENT END AS DAYS_ABSENT, "
               "DAYS_TARDY FROM CUT_CODE_ROWS;");
        db.SetStreaming(streaming);
        const ProgramResult result = run.Run(kSampleNextDay);
        db.SetStreaming(true);
        db.Run("DROP VIEW CUT_CODE; ALTER TABLE CUT_CODE_ROWS RENAME TO CUT_CODE;");
        return result;
    };
}

// The next day's run on the data source naming each column with its table.
ProgramResult WithColumnsNamedWithTheirTables(SampleRun& run)
{
    const SampleDatabase& db = run.Sample().db;
    db.SetLongNames(true);
    const ProgramResult result = run.Run(kSampleNextDay);
    db.SetLongNames(false);
    return result;
}

// What the status says of a failed allocation, in a query or elsewhere, and
// of the overflow.
const char kOutOfMemoryInTheCourses[] =
    "Failed with error \\[std::bad_alloc\\] while parsing query: SELECT DISTINCT GLOBAL_COURSE\\.CLASS_CODE, .+";
const char kOutOfMemory[] = "Execute failed for an unkown reason, please consult Brantwell support\\. std::bad_alloc";
const char kCutCodeOverflow[] =
    "The data source failed while reading CUT_CODE LUT: \\[HY000\\] \\[SQLite\\]integer overflow \\(1\\)";

// An upgrade: the settings the earlier run kept name another version.
void ChangeTheVersion(const std::string& folder)
{
    const std::string settings = folder + "/SchoolConfig.xml";
    WriteFileBytes(settings, std::regex_replace(ReadFileBytes(settings),
                                                std::regex("LastBridgeVersionValue=\"[^\"]*\""),
                                                "LastBridgeVersionValue=\"0.9.0.0\""));
}

// A file left in the folder.
std::function<void(const std::string&)> LeaveFile(std::string name, std::string text)
{
    return [name, text](const std::string& folder) { WriteFileBytes(folder + "/" + name, text); };
}

const char kSetAside[] = "warning\tfile\tThe publication journal <out>/BridgeRun.journal could not be read "
                         "\\(Invalid argument\\); it was set aside as <out>/BridgeRun.journal.unreadable; ";

const char kStatusFile[] = "BridgeStatus.tmp";
const char kFinishedFile[] = "finished.tmp";
const char kLockFile[] = "BridgeRun.lock";

// The next day's run with a folder standing at the name in the output
// folder; the folder goes afterwards.
std::function<ProgramResult(SampleRun&)> WithFolderAt(std::string name)
{
    return [name](SampleRun& run) {
        const std::string folder = run.Folder() + "/" + name;
        fs::create_directory(folder);
        const ProgramResult result = run.Run(kSampleNextDay);
        fs::remove(folder);
        return result;
    };
}

// Where LinkTheCacheFolder moves the output folder's Attendance folder:
// beside the output folder, outside it.
std::string LinkedCacheTarget(const std::string& folder)
{
    return fs::path(folder).parent_path().string() + "/linked-cache";
}

// The Attendance folder moved out of the output folder and a link to it
// left in its place.
void LinkTheCacheFolder(const std::string& folder)
{
    fs::rename(folder + "/Attendance", LinkedCacheTarget(folder));
    fs::create_directory_symlink(LinkedCacheTarget(folder), folder + "/Attendance");
}

// The run, checked to leave what the Attendance link leads to as it was;
// the link itself stays, or gives way to the run's own folder.
std::function<ProgramResult(SampleRun&)> LeavingTheLinkedCacheAlone(std::function<ProgramResult(SampleRun&)> run,
                                                                     bool linkStays)
{
    return [run, linkStays](SampleRun& sampleRun) {
        const std::string target = LinkedCacheTarget(sampleRun.Folder());
        const std::map<std::string, std::string> before = ImportSetBytes(target);
        const ProgramResult result = run(sampleRun);
        EXPECT_EQ(before, ImportSetBytes(target)) << "the folder the link leads to changed";
        EXPECT_EQ(linkStays, fs::is_symlink(sampleRun.Folder() + "/Attendance"));
        return result;
    };
}

// The run while this process holds the folder's lock, as a run working
// there does; the lock goes afterwards.
std::function<ProgramResult(SampleRun&)> WhileTheFolderIsHeld(std::function<ProgramResult(SampleRun&)> run)
{
    return [run](SampleRun& sampleRun) {
        const std::string lock = sampleRun.Folder() + "/" + kLockFile;
        const int fd = open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        EXPECT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
        const ProgramResult result = run(sampleRun);
        fs::remove(lock);
        close(fd);
        return result;
    };
}

// The next day's run, whose Attendance folder someone moves away and
// replaces with a link to a copy outside the output folder once the fills
// are done: the run keeps to the folder it opened, and what the link leads
// to stays as it was. The folder comes back afterwards, with the marks of
// the run.
ProgramResult SwappingTheCacheFolderForALink(SampleRun& run)
{
    const std::string folder = run.Folder() + "/Attendance";
    const std::string moved = fs::path(run.Folder()).parent_path() / "moved-cache";
    const std::string target = LinkedCacheTarget(run.Folder());
    std::map<std::string, std::string> copied;
    const ProgramResult result = run.RunWatched(
        [&](const std::string& line) {
            if (copied.empty() && line.find("Finished Creating Attendance at: ") != std::string::npos) {
                // The run works on: a journal it removes meanwhile is not copied.
                fs::create_directory(target);
                for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                    std::error_code gone;
                    fs::copy(entry.path(), target / entry.path().filename(), fs::copy_options::recursive, gone);
                }
                fs::rename(folder, moved);
                fs::create_directory_symlink(target, folder);
                copied = ImportSetBytes(target);
            }
            return false;
        },
        kSampleNextDay);
    EXPECT_FALSE(copied.empty()) << "never swapped";
    EXPECT_EQ(copied, ImportSetBytes(target)) << "the folder the link leads to changed";
    fs::remove(folder);
    fs::rename(moved, folder);
    return result;
}

// The next day's run, whose update file finds its name taken by a file
// that came after the name was chosen (the rename waits for it); that
// file goes afterwards.
ProgramResult TakingTheUpdateFileNameMeanwhile(SampleRun& run)
{
    const std::string taken = run.Folder() + "/Update 20990101000001.TDU";
    const InjectedFault slowRename{InOutputFolder(run.Folder(), {"Update 20990101000001.TDU.partial"}), kRenameCalls,
                                   "delay_enter=10s"};
    bool planted = false;
    const ProgramResult result = run.RunWatched(
        slowRename,
        [&](const std::string& line) {
            if (!planted && line.find("Finished Creating Attendance at: ") != std::string::npos) {
                WriteFileBytes(taken, "another's");
                planted = true;
            }
            return false;
        },
        kSampleNextDay);
    EXPECT_TRUE(planted);
    EXPECT_EQ("another's", ReadFileBytes(taken));
    fs::remove(taken);
    return result;
}

// The next day's run, held just after the file name took its name in the
// publication (or before it, for the journal's): meanwhile someone removes
// the partial files of the set whose names match taken.
std::function<ProgramResult(SampleRun&)> TakingAwayAfterTheName(std::string name, std::string taken)
{
    return [name, taken](SampleRun& run) {
        std::vector<std::string> removed;
        bool acted = false;
        const ProgramResult result = run.RunHeldAfterRename(
            name,
            [&] {
                for (const fs::directory_entry& entry : fs::directory_iterator(run.Folder())) {
                    const std::string file = entry.path().filename().string();
                    if (std::regex_match(file, std::regex(taken)) && fs::remove(entry.path())) {
                        removed.push_back(file);
                    }
                }
            },
            acted, kSampleNextDay);
        EXPECT_TRUE(acted) << "never held after " << name;
        EXPECT_EQ(1u, removed.size()) << "taken away: " << removed.size();
        return result;
    };
}

// Every file below the folder, byte for byte.
std::map<std::string, std::string> EveryFileBytes(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

// The next day's run, held just after the file name took its name in the
// publication: meanwhile someone moves the output folder away and leaves a
// link to a copy of it outside in its place. The run keeps to the folder it
// locked (its names, removals, cache, status files, log), and what the link
// leads to stays as it was. The folder comes back afterwards.
std::function<ProgramResult(SampleRun&)> SwappingTheOutputFolderAfterTheName(std::string name)
{
    return [name](SampleRun& run) {
        const std::string folder = run.Folder();
        const std::string moved = folder + "-moved";
        const std::string target = fs::path(folder).parent_path() / "linked-out";
        std::map<std::string, std::string> copied;
        bool acted = false;
        const ProgramResult result = run.RunHeldAfterRename(
            name,
            [&] {
                fs::copy(folder, target, fs::copy_options::recursive);
                copied = EveryFileBytes(target);
                SwapFolderForALink(folder, moved, target);
            },
            acted, kSampleNextDay);
        EXPECT_TRUE(acted) << "never held after " << name;
        EXPECT_EQ(copied, EveryFileBytes(target)) << "the folder the link leads to changed";
        fs::remove(folder);
        fs::rename(moved, folder);
        fs::remove_all(target);
        return result;
    };
}

// The next day's run over a cache that a tool put in WAL mode and left
// open: its log, holding a change, and the log's index stand beside it.
// Nothing of them may stay beside the cache the run leaves, where the next
// connection would play the log back into it.
ProgramResult OverACacheLeftInWalMode(SampleRun& run)
{
    const std::string cache = run.Folder() + "/Attendance/Attendance.db";
    {
        sqlite::Database tool;
        tool.Open(sqlite::DatabaseKey(), cache.c_str());
        tool.Execute("PRAGMA journal_mode = WAL");
        tool.Execute("CREATE TABLE TOOL_NOTE (note TEXT)");
        // The engine removes both when the last connection closes.
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::copy_file(cache + suffix, cache + suffix + ".open");
        }
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::rename(cache + suffix + ".open", cache + suffix);
    }
    const ProgramResult result = run.Run(kSampleNextDay);
    for (const char* suffix : {"-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(cache + suffix)) << "left beside the cache: " << suffix;
    }
    return result;
}

// What a test puts in the way of a file the engine opens by name.
enum class InTheWay { kFolder, kFifo, kDanglingLink };

// The next day's run with something in the way at the name in the cache's
// folder (the cache itself, when that is the name, moved aside meanwhile):
// nothing a link leads to is made, and the entry goes and the cache comes
// back afterwards.
std::function<ProgramResult(SampleRun&)> WithInTheWayAt(std::string name, InTheWay what)
{
    return [name, what](SampleRun& run) {
        const std::string path = run.Folder() + "/Attendance/" + name;
        const std::string aside = run.WorkingFolder() + "/aside";
        const std::string target = run.WorkingFolder() + "/target";
        const bool moved = fs::exists(path);
        if (moved) {
            fs::rename(path, aside);
        }
        if (what == InTheWay::kFolder) {
            fs::create_directory(path);
        } else {
            Plant(what == InTheWay::kFifo ? Planted::kFifo : Planted::kDanglingLink, path, target);
        }
        const ProgramResult result = run.Run(kSampleNextDay);
        ExpectTargetUntouched(Planted::kDanglingLink, target);
        fs::remove(path);
        if (moved) {
            fs::rename(aside, path);
        }
        return result;
    };
}

// The ordinal of the first call of the name, on any path, whose line
// matches pattern: counted once per sample on a recorded run of a copy of
// the folder, as the marks' write is.
int FirstCallMatching(SampleRun& run, const std::string& call, const std::string& pattern)
{
    static std::map<std::tuple<const EngineOnSample*, std::string, std::string>, int> ordinals;
    int& ordinal = ordinals[{&run.Sample(), call, pattern}];
    if (ordinal == 0) {
        for (const RecordedCall& recorded : run.RecordedCalls(call, kSampleNextDay)) {
            if (ordinal == 0 && std::regex_search(recorded.line, std::regex(pattern))) {
                ordinal = recorded.ordinal;
            }
        }
        EXPECT_NE(0, ordinal) << "no " << call << " call matched " << pattern;
    }
    return ordinal;
}

// The engine's first removal of a temporary file of the cache (unlink(2) of
// an etilqs_ name in the cache's folder) fails. The engine goes on without a
// word, and the file stays until the run removes it.
ProgramResult FailingToRemoveATemporaryFile(SampleRun& run)
{
    const int first = FirstCallMatching(run, "unlink", "/etilqs_");
    return run.Run(InjectedFault{{}, "unlink", "error=EIO:when=" + std::to_string(first)}, kSampleNextDay);
}

// Files of a user's in the cache's folder whose names begin as those of the
// cache's temporary files do.
const char* const kUserFilesNamedLikeTemporaryFiles[] = {"etilqs_notes.txt", "ETILQS_user_notes.txt",
                                                         "etilqs_0123456789ABCDEF"};

// A reset (whose first fill sorts its indexes in a temporary file) in a
// folder where a run killed while its temporary file stood left it, beside
// a user's files of like names.
void ChangeTheVersionAfterAKillLeftATemporaryFile(const std::string& folder)
{
    ChangeTheVersion(folder);
    WriteFileBytes(folder + "/Attendance/etilqs_0123456789abcdef", "a killed run's");
    for (const char* name : kUserFilesNamedLikeTemporaryFiles) {
        WriteFileBytes(folder + "/Attendance/" + name, "a user's");
    }
}

// The run, checked to leave the user's files of the cache's folder alone;
// they go afterwards.
ProgramResult KeepingTheUsersFiles(SampleRun& run)
{
    const ProgramResult result = FailingToRemoveATemporaryFile(run);
    for (const char* name : kUserFilesNamedLikeTemporaryFiles) {
        const std::string path = run.Folder() + "/Attendance/" + name;
        EXPECT_EQ("a user's", ReadFileBytes(path)) << name;
        fs::remove(path);
    }
    return result;
}

// The folder's sync that follows the removal of the publication's journal
// fails: counted once per sample and change on a recorded run of a copy of
// the folder, as the marks' write is.
std::function<ProgramResult(SampleRun&)> AfterTheJournalGoes(std::string action)
{
    return [action](SampleRun& run) {
        const auto paths = [](const std::string& folder) {
            return InOutputFolder(folder, {"", "BridgeRun.journal"});
        };
        int ordinal = 0;
        bool gone = false;
        for (const RecordedCall& call : run.RecordedCalls("unlink,unlinkat,fsync", kSampleNextDay, paths)) {
            if (call.name != "fsync") {
                gone = gone || call.line.find("BridgeRun.journal\"") != std::string::npos;
            } else if (gone && ordinal == 0) {
                ordinal = call.ordinal;
            }
        }
        EXPECT_NE(0, ordinal) << "no sync of the folder after the journal went";
        return run.Run(InjectedFault{paths(run.Folder()), "fsync", action + ":when=" + std::to_string(ordinal)},
                       kSampleNextDay);
    };
}

// The next day's run, whose output folder's parent someone moves away
// while the run works (held as it opens its first data file): the run
// finishes in the folder it locked, and makes nothing at the old path. The
// parent comes back afterwards.
ProgramResult MovingTheOutputFoldersParentMeanwhile(SampleRun& run)
{
    const std::string parent = fs::path(run.Folder()).parent_path().string();
    const std::string moved = parent + "-moved";
    const InjectedFault hold{InOutputFolder(run.Folder(), {"BellSchedule.tef.partial"}), "openat",
                             "delay_enter=5s:when=1"};
    bool movedAway = false;
    const ProgramResult result = run.RunWatched(
        hold,
        [&](const std::string& line) {
            if (!movedAway && line.find("Starting TDE Writer") != std::string::npos) {
                fs::rename(parent, moved);
                movedAway = true;
            }
            return false;
        },
        kSampleNextDay);
    EXPECT_TRUE(movedAway);
    EXPECT_FALSE(fs::exists(parent)) << "made again at its old path";
    fs::remove_all(parent);
    fs::rename(moved, parent);
    return result;
}

// This process alone cannot make the missing lock file (EACCES, as in a
// folder this user may not write, where another user's run may work): the
// first open of its partial name fails.
ProgramResult UnableToMakeTheLockFile(SampleRun& run)
{
    const int first = FirstCallMatching(run, "openat", "BridgeRun\\.lock\\.[0-9]+\\.partial");
    return run.Run(InjectedFault{{}, "openat", "error=EACCES:when=" + std::to_string(first)}, kSampleNextDay);
}

// The next day's run into a folder to be made in the output folder, which
// this process may not make (EACCES, as below a folder of another user's).
// Nothing is made.
ProgramResult MakingAFolderThisRunMayNot(SampleRun& run)
{
    const std::string folder = run.Folder() + "/new";
    run.SetPathValue(folder);
    const ProgramResult result = run.Run(InjectedFault{{folder}, "mkdir,mkdirat", "error=EACCES"}, kSampleNextDay);
    run.SetPathValue(run.Folder());
    EXPECT_FALSE(fs::exists(folder));
    return result;
}

// A reset: the settings changed, and an update file of a clock far ahead
// names the new one.
void ChangeTheVersionAfterAClockFarAhead(const std::string& folder)
{
    ChangeTheVersion(folder);
    WriteFileBytes(folder + "/Update 20990101000000.TDU", "sent under a clock far ahead\r\n");
}

const FaultCase kFaultCases[] = {
    // The step is guarded, but a disk that refuses its file is no table the
    // school lacks.
    {"FullDiskAtAGuardedStep", Drivers::kBoth, Inject({"StuInfraction.tef.partial"}, "write", "error=ENOSPC"),
     Ending::kFailed,
     "Error writing to file: <out>/StuInfraction.tef \\(No space left on device\\)\\. A run needs room for a second "
     "copy of the import set\\."},
    {"FailureAfterSomeTables", Drivers::kBoth, Inject({"Staff.tef.partial"}, "write", "error=EIO"), Ending::kFailed,
     "Error writing to file: <out>/Staff.tef \\(Input/output error\\)"},
    // From the cache's first write inside the daily fill on: the engine
    // rolls the fill back, and its reason is the one reported.
    {"FullDiskInTheCache", Drivers::kBoth,
     Inject({"Attendance/Attendance.db-journal"}, "write,pwrite64", "error=ENOSPC:when=9+"),
     Ending::kFailed, "Sql Error: database or disk is full .* in the attendance cache <out>/Attendance/Attendance.db"},
    // The engine ends the marks' transaction on the write it cannot make:
    // the export fails with that first error, and no mark is stored after
    // it, also when a stop follows.
    {"FullDiskEndsTheMarksTransaction", Drivers::kEither, AtTheMarks("error=ENOSPC"), Ending::kFailed,
     "Sql Error: database or disk is full \\(failed\\) \\(sqlite::Query::Step\\) in the attendance cache "
     "<out>/Attendance/Attendance.db"},
    {"FullDiskEndsTheMarksTransactionThenAStop", Drivers::kEither, AtTheMarks("error=ENOSPC:signal=SIGTERM"),
     Ending::kFailed, "Stopped by SIGTERM\\."},
    // The marks reach the cache's file before anything takes its name: a
    // full disk fails the run there, not after its point of no return.
    {"FullDiskWhileTheMarksAreWrittenAhead", Drivers::kEither, AtTheMarks("error=ENOSPC", "Attendance/Attendance.db"),
     Ending::kFailed,
     "Sql Error: database or disk is full \\(failed\\) \\(sqlite::Database::WriteChangedPages\\) in the "
     "attendance cache <out>/Attendance/Attendance.db"},
    // A read of the source that fails (SQLite answers an I/O error as a
    // damaged page) is no table the school lacks: no lookup is left empty,
    // no guarded step's file left out.
    {"ReadErrorInALookup", Drivers::kSqlite, AtTheFirstReadOf("GRADE_COMMENT_LANG"), Ending::kFailed,
     "The data source failed while reading Grade Comments LUT: \\[HY000\\] \\[SQLite\\].+"},
    {"ReadErrorInAGuardedStep", Drivers::kSqlite, AtTheFirstReadOf("STU_BUS"), Ending::kFailed,
     "The data source failed while reading Bus AM Information: \\[HY000\\] \\[SQLite\\].+"},
    // The same where the driver reads a result whole when its statement
    // runs: the failure says no more than an unknown name would, but for
    // its result code on SQLite, and on PostgreSQL a catalogue read on the
    // connection that failed answers nothing. A failed probe of the
    // catalogue is no answer either.
    {"ReadErrorAtTheQueryOfALookup", Drivers::kBoth,
     AtTheStatementOfALookup("GRADE_COMMENT_LANG", LookupStatement::kQuery), Ending::kFailed,
     "The data source failed while reading Grade Comments LUT: \\[HY000\\] .+"},
    {"ReadErrorAtTheCatalogueProbeOfALookup", Drivers::kBoth,
     AtTheStatementOfALookup("GRADE_COMMENT_LANG", LookupStatement::kCatalogueProbe), Ending::kFailed,
     "The data source failed while reading Grade Comments LUT, asking the catalogue about GRADE_COMMENT_LANG: "
     "\\[HY000\\] .+"},
    // Nor is anything that is no driver's error: a failed allocation in the
    // query of a guarded step (COURSE's), or in its probe of the catalogue.
    {"OutOfMemoryInAGuardedStep", Drivers::kBoth, OutOfMemoryAfter("SELECT DISTINCT GLOBAL_COURSE.CLASS_CODE"),
     Ending::kFailed, kOutOfMemoryInTheCourses},
    {"OutOfMemoryInACatalogueProbe", Drivers::kBoth, OutOfMemoryAfter("UPPER(table_name) = UPPER('COURSE')"),
     Ending::kFailed, kOutOfMemory},
    // A value that fails while the statement runs is no refused text: SQLite
    // says result code 1 for it as for an unknown name, at the fetch when it
    // steps, at the execute when it reads the result whole.
    {"ValueOverflowInAGuardedStep", Drivers::kSqlite, WithCutCodesOverflowing(true), Ending::kFailed, kCutCodeOverflow},
    {"ValueOverflowInAGuardedStepReadWhole", Drivers::kSqlite, WithCutCodesOverflowing(false), Ending::kFailed,
     kCutCodeOverflow},
    // A data source that names each column with its table runs as one
    // without: each column is checked by its own name.
    {"ColumnsNamedWithTheirTables", Drivers::kSqlite, WithColumnsNamedWithTheirTables, Ending::kSucceeded, nullptr},
    // SQLite opens a file it cannot open for writing (an I/O error here,
    // another user's file elsewhere) for reading, without a word.
    {"CacheThatOpensOnlyForReading", Drivers::kEither,
     [](SampleRun& run) {
         return run.Run(InjectedFault{{HeldCacheFolder(run) + "Attendance.db"}, "openat", "error=EIO:when=1"},
                        kSampleNextDay);
     },
     Ending::kFailed,
     "The attendance cache <out>/Attendance/Attendance.db opens for reading only \\(no permission to write it, or an "
     "I/O error\\): the run could not note what it sends\\."},
    // The settings, then the status files: only what was written when the
    // run started still has room.
    {"FullDiskAtTheEnd", Drivers::kEither,
     Inject({"SchoolConfig.xml.partial", "BridgeStatus.tmp.partial", "finished.tmp.partial", "finished.tmp"}, "write",
            "error=ENOSPC:when=2+"),
     Ending::kFailed,
     "Error writing to file: <out>/SchoolConfig.xml \\(No space left on device\\)\\. A run needs room for a second "
     "copy of the import set\\."},
    // The folder cannot make the journal's name durable: no name changes.
    {"FolderSyncFailsAtThePublication", Drivers::kEither, Inject({""}, "fsync", "error=EIO:when=2"), Ending::kFailed,
     "Could not publish the files written in <out>/ \\(Input/output error\\)"},
    // A file system that cannot sync a folder at all is no failure.
    {"FolderThatCannotBeSynced", Drivers::kEither, Inject({""}, "fsync", "error=EINVAL"), Ending::kSucceeded, nullptr},
    // After the update file is complete, before anything takes its name.
    {"StopWhileTheSettingsAreWritten", Drivers::kEither, Inject({"SchoolConfig.xml.partial"}, "write", "signal=SIGTERM"),
     Ending::kFailed, "Stopped by SIGTERM\\."},
    // An update file of a clock far ahead names the new one: the second
    // after it.
    {"StopAtTheUpdateFileRename", Drivers::kEither,
     Inject({"Update 20990101000001.TDU.partial"}, kRenameCalls, "signal=SIGTERM"),
     Ending::kSucceeded, nullptr, LeaveFile("Update 20990101000000.TDU", "sent under a clock far ahead\r\n")},
    {"StopAtTheLastRename", Drivers::kEither, Inject({"SchoolConfig.xml.partial"}, kRenameCalls, "signal=SIGTERM"),
     Ending::kSucceeded, nullptr},
    // A reset keeps the earlier update files, settings and cache until the
    // run publishes; this one fails at its end.
    {"FailureAfterASettingsChange", Drivers::kEither, Inject({"SchoolConfig.xml.partial"}, "write", "error=EIO"),
     Ending::kFailed, "Error writing to file: <out>/SchoolConfig.xml \\(Input/output error\\)", ChangeTheVersion,
     true},
    // A journal no run could have written is set aside, and the run goes on.
    {"JournalNamingTheLockFile", Drivers::kSqlite, RunWith({}), Ending::kSucceeded, kSetAside,
     LeaveFile("BridgeRun.journal", "remove BridgeRun.lock\nend\n")},
    {"JournalThatCannotBeRead", Drivers::kSqlite, RunWith({}), Ending::kSucceeded, kSetAside,
     LeaveFile("BridgeRun.journal", "replace Students.tef\nreplace Staff.t")},
    // A journal that leads through a linked Attendance folder is set aside;
    // the run, whose cache folder leads elsewhere, starts afresh and puts a
    // folder of its own in the link's place.
    {"JournalNamingTheCacheThroughALinkedFolder", Drivers::kEither, LeavingTheLinkedCacheAlone(RunWith({}), false),
     Ending::kSucceeded, kSetAside,
     [](const std::string& folder) {
         LinkTheCacheFolder(folder);
         WriteFileBytes(folder + "/BridgeRun.journal", "remove Attendance/Attendance.db\nend\n");
     },
     true},
    {"CacheFolderSwappedForALinkWhileTheRunWorks", Drivers::kSqlite, SwappingTheCacheFolderForALink, Ending::kSucceeded,
     nullptr},
    // A reset that fails leaves the link; the next one replaces it.
    {"FailedResetWithALinkedCacheFolder", Drivers::kEither,
     LeavingTheLinkedCacheAlone(Inject({"SchoolConfig.xml.partial"}, "write", "error=EIO"), true), Ending::kFailed,
     "Error writing to file: <out>/SchoolConfig.xml \\(Input/output error\\)", LinkTheCacheFolder, true},
    // The reset's update file is left out, and its rows stay unmarked in the
    // fresh cache for the next run.
    {"ResetWhoseUpdateFileFindsItsNameTaken", Drivers::kEither, TakingTheUpdateFileNameMeanwhile, Ending::kSucceeded,
     "A file of the import set found its name taken and was left out; the attendance rows are sent again\\.",
     ChangeTheVersionAfterAClockFarAhead, true},
    // A reset removes every update file, so it must see them all.
    {"ResetThatCannotListTheFolder", Drivers::kEither, Inject({""}, "getdents64", "error=EIO"), Ending::kFailed,
     "Error: Failed while trying to remove TDU Files\\..*Could not list the update files in <out>/ "
     "\\(Input/output error\\) Exiting Extractor\\.",
     ChangeTheVersion, true},
    // A partial file of the set removed while the set takes its names: found
    // before the first name changed, the earlier set stays; after it, the
    // journal does. Nothing is marked either way.
    {"UpdateFileTakenAwayBeforeThePublication", Drivers::kEither,
     TakingAwayAfterTheName("BridgeRun.journal", "Update .*\\.partial"), Ending::kFailed,
     "Could not publish the files written in <out>/ \\(Update [0-9]+\\.TDU\\.partial: No such file or directory\\)"},
    {"DataFileTakenAwayBeforeThePublication", Drivers::kSqlite,
     TakingAwayAfterTheName("BridgeRun.journal", "Students\\.tef\\.partial"), Ending::kFailed,
     "Could not publish the files written in <out>/ \\(Students\\.tef\\.partial: No such file or directory\\)"},
    {"UpdateFileTakenAwayWhileTheSetTakesItsNames", Drivers::kEither,
     TakingAwayAfterTheName("Korvadel.TDE", "Update .*\\.partial"), Ending::kFailedInThePublication,
     "Could not publish the files written in <out>/ \\(Update [0-9]+\\.TDU\\.partial: No such file or "
     "directory\\); the next run completes the publication"},
    {"UpdateFileTakenAwayWhileAResetTakesItsNames", Drivers::kEither,
     TakingAwayAfterTheName("Korvadel.TDE", "Update .*\\.partial"), Ending::kFailedInThePublication,
     "Could not publish the files written in <out>/ \\(Update [0-9]+\\.TDU\\.partial: No such file or "
     "directory\\); the next run completes the publication",
     ChangeTheVersion, true},
    // The output folder is the one the run locked, whatever stands at its
    // name later.
    {"OutputFolderSwappedForALinkWhileTheSetTakesItsNames", Drivers::kSqlite,
     SwappingTheOutputFolderAfterTheName("Korvadel.TDE"), Ending::kSucceeded, nullptr},
    {"OutputFolderSwappedForALinkWhileAResetTakesItsNames", Drivers::kEither,
     SwappingTheOutputFolderAfterTheName("Korvadel.TDE"), Ending::kSucceeded, nullptr, ChangeTheVersion, true},
    // Nothing of the earlier cache stays beside the fresh one, to be played
    // back into it.
    {"ResetOverACacheInWalMode", Drivers::kEither, OverACacheLeftInWalMode, Ending::kSucceeded, nullptr,
     ChangeTheVersion, true},
    // The cache, or a file the engine keeps beside it, that is no file says
    // so; moved away, the cache starts afresh (a reset), the entry beside
    // it lets the cache be used again.
    {"CacheIsAFolder", Drivers::kSqlite, WithInTheWayAt("Attendance.db", InTheWay::kFolder), Ending::kFailed,
     "The attendance cache <out>/Attendance/Attendance.db cannot be used: it is a folder\\. Move it away, and the "
     "next run starts the cache afresh\\."},
    {"CacheIsAFifo", Drivers::kSqlite, WithInTheWayAt("Attendance.db", InTheWay::kFifo), Ending::kFailed,
     "The attendance cache <out>/Attendance/Attendance.db cannot be used: it is a FIFO, socket or device\\. Move it "
     "away, and the next run starts the cache afresh\\."},
    {"LinkAtTheCachesJournal", Drivers::kSqlite, WithInTheWayAt("Attendance.db-journal", InTheWay::kDanglingLink),
     Ending::kFailed,
     "The attendance cache <out>/Attendance/Attendance.db cannot be used: <out>/Attendance/Attendance.db-journal "
     "is in the way \\(a symbolic link\\)\\. Move it away, and the next run uses the cache\\."},
    // The engine's temporary files go, a killed run's and this run's own
    // that the engine could not remove.
    {"TemporaryFilesOfTheCacheLeftBehind", Drivers::kEither, KeepingTheUsersFiles, Ending::kSucceeded, nullptr,
     ChangeTheVersionAfterAKillLeftATemporaryFile, true},
    // Once the journal is gone, the set is published: a folder that cannot
    // be synced then only warns, and the marks stay.
    {"FolderSyncFailsAfterTheJournalGoes", Drivers::kEither, AfterTheJournalGoes("error=EIO"), Ending::kSucceeded,
     "Warning: the output folder <out>/ could not be synced after the publication \\(Input/output error\\); the "
     "files written stand\\."},
    {"FolderSyncFailsAfterTheJournalOfAResetGoes", Drivers::kEither, AfterTheJournalGoes("error=EIO"),
     Ending::kSucceeded, nullptr, ChangeTheVersion, true},
    // The folder the run locked is its own; what lies above it is not.
    {"OutputFoldersParentMovedWhileTheRunWorks", Drivers::kSqlite, MovingTheOutputFoldersParentMeanwhile,
     Ending::kSucceeded, nullptr},
    {"FolderInTheWayOfTheFreshCache", Drivers::kEither, WithFolderAt("Attendance/Attendance.db.partial"), Ending::kFailed,
     "The fresh attendance cache cannot be made: <out>/Attendance/Attendance.db.partial is in the way \\(Is a "
     "directory\\)\\.",
     ChangeTheVersion, true},
    {"HangUpWhileTheSettingsAreWritten", Drivers::kEither, Inject({"SchoolConfig.xml.partial"}, "write", "signal=SIGHUP"),
     Ending::kFailed, "Stopped by SIGHUP\\."},
    // The host reads the first line and closes its pipe.
    {"HostStopsReading", Drivers::kEither, [](SampleRun& run) { return run.RunClosingOutput(kSampleNextDay); },
     Ending::kSucceeded, nullptr},
    // No run can hold the folder: this one says why, and writes nothing
    // where it holds no lock.
    {"LockFailsOnAFileSystemWithoutLocks", Drivers::kSqlite, Inject({}, "flock", "error=ENOLCK"),
     Ending::kWritesNothing,
     "error\tFolder Error\tThe folder <out> cannot be locked for the run \\(No locks available\\); this run did "
     "not start\\."},
    // A lock file this process alone cannot open says nothing of the run
    // that may hold the folder: its status files are left to it.
    {"LockFileThisRunCannotOpenWhileAnotherHoldsIt", Drivers::kSqlite,
     WhileTheFolderIsHeld(Inject({kLockFile}, "openat", "error=EMFILE")), Ending::kWritesNothing,
     "error\tFolder Error\tThe folder <out> cannot be locked for the run \\(Too many open files\\); this run did "
     "not start\\."},
    {"LockFileThisRunCannotMake", Drivers::kSqlite, UnableToMakeTheLockFile, Ending::kWritesNothing,
     "error\tFolder Error\tThe folder <out> cannot be locked for the run \\(Permission denied\\); this run did "
     "not start\\."},
    {"LockFileIsAFolder", Drivers::kSqlite, WithFolderAt(kLockFile), Ending::kWritesNothing,
     "error\tFolder Error\tThe folder <out> cannot be locked for the run \\(BridgeRun.lock is a folder\\); this run "
     "did not start\\."},
    // This user may not make the folder --path names (as below another
    // user's folder): the run says so, and makes and writes nothing.
    {"FolderThisRunMayNotMake", Drivers::kSqlite, MakingAFolderThisRunMayNot, Ending::kWritesNothing,
     "error\tFolder Error\tThe folder <out>/new could not be made \\(Permission denied\\); this run did not "
     "start\\."},
    {"FolderInTheWayOfTheStatusFile", Drivers::kSqlite, WithFolderAt(std::string(kStatusFile) + ".partial"),
     Ending::kNoStatus,
     "error\tStatus File Error\tCould not write the status file: <out>/BridgeStatus.tmp \\(Is a directory\\)"},
    // A lock file another user left, which this one may only read.
    {"LockFileOfAnotherUser", Drivers::kSqlite,
     [](SampleRun& run) {
         WriteFileBytes(run.Folder() + "/" + kLockFile, "");
         return run.Run(InjectedFault{InOutputFolder(run.Folder(), {kLockFile}), "openat", "error=EACCES:when=1"},
                        kSampleNextDay);
     },
     Ending::kSucceeded, nullptr},
    {"RefusedUnknownOption", Drivers::kSqlite, RunWith({"--SCHOOL=042"}), Ending::kRefused, "Unknown option --SCHOOL"},
    // The handlers are in place before the command line is read.
    {"StopWhileItsOptionsAreRefused", Drivers::kSqlite,
     [](SampleRun& run) {
         const InjectedFault stop{{run.Folder() + "/" + kStatusFile + ".partial"}, "write", "signal=SIGTERM"};
         return run.Run(stop, kSampleNextDay, {"--SCHOOL=042"});
     },
     Ending::kRefused, "Unknown option --SCHOOL"},
    {"RefusedBlankSchool", Drivers::kSqlite, RunWith({"--school="}), Ending::kRefused, "Building missing or blank\\."},
    {"RefusedBlankDataSource", Drivers::kSqlite, RunWith({"--dsn="}), Ending::kRefused, "ODBC DSN missing or blank\\."},
    {"RefusedBlankPassword", Drivers::kSqlite, RunWith({"--pwdencode="}), Ending::kRefused,
     "Password missing or blank\\."},
};

struct FaultRow {
    const FaultCase* fault;
    TestDriver driver;
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.fault->name << TestDriverName(row.driver); }

std::vector<FaultRow> FaultRows()
{
    std::vector<FaultRow> rows;
    for (const FaultCase& c : kFaultCases) {
        if (c.drivers != Drivers::kPostgres) {
            rows.push_back({&c, TestDriver::kSqlite});
        }
        if (c.drivers == Drivers::kPostgres || c.drivers == Drivers::kBoth ||
            (c.drivers == Drivers::kEither && FullSweep())) {
            rows.push_back({&c, TestDriver::kPostgres});
        }
    }
    return rows;
}

class FailedRun : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FailedRun, LeavesTheEarlierSetWholeAndTheNextRunSendsEverything)
{
    const FaultCase& c = *GetParam().fault;
    EarlierRun* earlier = SharedEarlierRun(GetParam().driver);
    if (earlier == nullptr) {
        return;
    }
    // What the clean run of the next day made.
    const std::map<std::string, std::string> nextFiles = earlier->next->ImportFiles();
    const std::set<std::string> nextLines = UpdateLines(earlier->next->Folder());
    ASSERT_FALSE(nextLines.empty());
    SampleRun run(*earlier->sample);
    fs::copy(earlier->kept / "out", run.Folder(), fs::copy_options::recursive);
    if (c.change) {
        c.change(run.Folder());
    }
    const std::map<std::string, std::string> before = ImportSetBytes(run.Folder());
    const std::map<std::string, std::string> updatesBefore = UpdateFileBytes(run.Folder());
    const std::map<std::string, std::string> sentBefore = SentCodes(run.Folder());
    const std::string statusBefore = ReadFileBytes(run.Folder() + "/" + kStatusFile);
    const std::string finishedBefore = ReadFileBytes(run.Folder() + "/" + kFinishedFile);
    std::string says = c.says != nullptr ? c.says : "";
    ReplaceAll(says, "<out>", run.Folder());

    const ProgramResult result = c.run(run);
    const std::string status = StatusOf(run.Folder());
    ExpectCleanExit(result, c.ending == Ending::kSucceeded ? 0 : 1);
    switch (c.ending) {
    case Ending::kFailed:
    case Ending::kFailedInThePublication:
        EXPECT_TRUE(std::regex_search(status, std::regex("\tFailed\tFailed on extraction. " + says + "\r\n$")))
            << status;
        break;
    case Ending::kRefused:
        EXPECT_TRUE(std::regex_search(status, std::regex("\tFailed\t" + says + "\r\n$"))) << status;
        break;
    case Ending::kNoStatus:
        EXPECT_TRUE(std::regex_search(result.err, std::regex(says))) << result.err;
        EXPECT_EQ(statusBefore, status);
        EXPECT_FALSE(fs::exists(run.Folder() + "/" + kFinishedFile)) << "finished.tmp beside the earlier status";
        break;
    case Ending::kWritesNothing:
        EXPECT_TRUE(std::regex_search(result.err, std::regex(says))) << result.err;
        EXPECT_EQ(statusBefore, status);
        EXPECT_EQ(finishedBefore, ReadFileBytes(run.Folder() + "/" + kFinishedFile));
        break;
    case Ending::kSucceeded:
        EXPECT_NE(std::string::npos, status.find("\tSucceeded\tSucceeded\r\n")) << status;
        EXPECT_EQ(nextFiles, run.ImportFiles());
        EXPECT_TRUE(says.empty() || std::regex_search(result.out, std::regex(says))) << result.out;
        break;
    }
    if (c.ending != Ending::kNoStatus && c.ending != Ending::kWritesNothing) {
        EXPECT_EQ("finished\r\n", ReadFileBytes(run.Folder() + "/" + kFinishedFile));
    }
    std::size_t compared = nextFiles.size();
    if (c.ending != Ending::kSucceeded) {
        if (c.ending != Ending::kFailedInThePublication) {
            EXPECT_EQ(before, ImportSetBytes(run.Folder())) << "the earlier set changed";
        }
        EXPECT_EQ(updatesBefore, UpdateFileBytes(run.Folder())) << "the update files changed";
        EXPECT_EQ(sentBefore, SentCodes(run.Folder())) << "the marks changed";
        compared = before.size();
    }
    ExpectMarksPublished(run.Folder());
    if (c.ending == Ending::kFailedInThePublication) {
        EXPECT_TRUE(fs::exists(run.Folder() + "/BridgeRun.journal")) << "no journal for the next run";
    } else {
        ExpectCleanFolder(run.Folder());
    }

    const ProgramResult again = run.Run(kSampleNextDay);
    ExpectCleanExit(again, 0);
    EXPECT_EQ(nextFiles, run.ImportFiles());
    compared += nextFiles.size();
    EXPECT_EQ(HostAttendance(earlier->next->Folder()), HostAttendance(run.Folder()));
    const std::set<std::string> sent = UpdateLines(run.Folder());
    int published = 0;
    for (const std::string& line : nextLines) {
        // A reset sends the attendance anew, once, without what it replaced.
        if (!c.resets) {
            EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
        }
        published += static_cast<int>(sent.count(line));
    }
    ExpectCleanFolder(run.Folder());
    RecordProperty("Runs", 2);
    RecordProperty("FilesCompared", static_cast<int>(compared));
    RecordProperty("ChangesPublished", published);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRun, ::testing::ValuesIn(FaultRows()), [](const auto& info) {
    return std::string(info.param.fault->name) + TestDriverName(info.param.driver);
});

}  // namespace
