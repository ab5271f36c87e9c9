#include "writer/ImportPublication.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "attendance/AttendanceCache.h"
#include "attendance/AttendanceExport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/HeldFolder.h"
#include "platform/PartialFiles.h"
#include "utility/XException.h"
#include "writer/SchoolConfig.h"
#include "writer/TaskBase.h"
#include "writer/TaskLogSink.h"
#include "writer/UpdateFiles.h"

namespace {

using Order = platform::PartialSet::Order;

const char kCacheFolder[] = "Attendance";
const char kCacheName[] = "Attendance.db";
// The engine's names for the files beside a database, the database's name
// and a suffix: its rollback journal, and, in the WAL mode a tool may set,
// its log and the log's index. Each is played back into, or read with,
// whatever file has the database's name.
const char kRollbackSuffix[] = "-journal";
const char* const kEngineFileSuffixes[] = {kRollbackSuffix, "-wal", "-shm"};
// Where the names of the cache's temporary files are found; only those
// sqlite::IsTemporaryFileName takes are the file layer's own.
const char kEngineTemporaryFiles[] = "etilqs_*";

// What a run publishes or removes in its output folder, so all its import
// set may hold and its journal name: data files, the main file, the
// custom-field configuration files, update files, the settings, the
// attendance cache with the engine's files beside it, and the cache's
// folder where it is a link. Never the lock, the status files or a log.
const platform::SetNames kPublishedNames = {
    "*.tef", "*.tde", "*CustomConfig.txt", "*.tdu", "SchoolConfig.xml", "Attendance/Attendance.db",
    "Attendance/Attendance.db-journal", "Attendance/Attendance.db-wal", "Attendance/Attendance.db-shm",
    "Attendance/",
};

// The names of a database and of the engine's files beside it.
std::vector<std::string> DatabaseFiles(const std::string& name)
{
    std::vector<std::string> files = {name};
    for (const char* suffix : kEngineFileSuffixes) {
        files.push_back(name + suffix);
    }
    return files;
}

// What stands at a name where the engine opens a file of the cache, for a
// message; null for a regular file.
const char* NoFile(platform::EntryKind kind)
{
    switch (kind) {
    case platform::EntryKind::kFile:
        return nullptr;
    case platform::EntryKind::kFolder:
        return "a folder";
    case platform::EntryKind::kLink:
        return "a symbolic link";
    default:
        return "a FIFO, socket or device";
    }
}

// The engine opens the cache and the files beside it by name, following a
// link and blocking on a FIFO: throws, naming what stands in the way, when
// one of them is anything but a regular file or nothing.
void RequireCacheFiles(const platform::HeldFolder& folder, const XFileSpec& cache)
{
    const std::vector<std::string> names = DatabaseFiles(platform::Utf8FromCp1252(cache.name));
    for (const std::string& name : names) {
        platform::EntryKind kind = platform::EntryKind::kFile;
        const char* what = folder.KindOf(name, kind) == 0 ? NoFile(kind) : nullptr;
        if (what == nullptr) {
            continue;
        }
        if (name == names.front()) {
            ThrowError(0, "The attendance cache %s cannot be used: it is %s. Move it away, and the next run starts "
                          "the cache afresh.",
                       cache.path, what);
        }
        ThrowError(0, "The attendance cache %s cannot be used: %s%s is in the way (%s). Move it away, and the next "
                      "run uses the cache.",
                   cache.path, cache.path, platform::Cp1252FromUtf8(name.substr(names.front().size())).c_str(), what);
    }
}

// Removes the temporary files of the cache's connection that a process
// killed between their making and their removal, or a removal that failed,
// left in the cache's folder: the exact names its file layer makes, nothing
// else a user keeps there. The run holds the output folder's lock, so none
// is another run's; a file that cannot be removed stays, and is logged.
void RemoveTemporaryLeftovers(const platform::HeldFolder& folder, TaskBase& task)
{
    std::vector<platform::FolderEntry> leftovers;
    if (folder.List(kEngineTemporaryFiles, leftovers) != 0) {
        // Left over, not state: the next run looks again.
        return;
    }
    for (const platform::FolderEntry& entry : leftovers) {
        if (entry.kind != platform::EntryKind::kFile || !sqlite::IsTemporaryFileName(entry.name)) {
            continue;
        }
        const int error = folder.RemoveFile(entry.name);
        if (error != 0) {
            task.Log(8, XString("Attendance: a temporary file of the cache could not be removed: ") +
                            platform::Cp1252FromUtf8(entry.name).c_str() + " (" + platform::ErrorText(error).c_str() +
                            ")", "");
        }
    }
}

// An entry of the output folder by its name there ("Attendance/Attendance.db").
XFileSpec Entry(const XFileSpec& folder, const std::string& name)
{
    XFileSpec spec(folder);
    spec.SetName(name.c_str());
    return spec;
}

// A fresh cache whose commit a kill cut short has its rollback journal
// beside it, under its partial name: it is played back before the
// publication gives the file the cache's name, where the journal would not
// follow it. An Attendance link takes the other way, whose folder moves
// with the journal inside.
void RollBackFreshCache(const XFileSpec& folder)
{
    const std::string freshName = std::string(kCacheName) + platform::kPartialSuffix;
    // Opened in the real folder held: an Attendance link, also one swapped
    // in meanwhile, leads to no cache of this folder. Only a regular file
    // opens: SQLite would block on a FIFO.
    platform::HeldFolder cacheFolder;
    platform::EntryKind fresh = platform::EntryKind::kOther;
    platform::EntryKind journal = platform::EntryKind::kOther;
    if (cacheFolder.Open(platform::HeldFolder(platform::Utf8FromCp1252(folder.path)), kCacheFolder) != 0 ||
        cacheFolder.KindOf(freshName, fresh) != 0 || fresh != platform::EntryKind::kFile ||
        cacheFolder.KindOf(freshName + kRollbackSuffix, journal) != 0) {
        return;
    }
    try {
        sqlite::Database database;
        database.Open(sqlite::DatabaseKey(), (cacheFolder.Path() + freshName).c_str());
        database.Execute("SELECT count(*) FROM sqlite_master");
        database.Close();
    } catch (const XException&) {
        // The cache check of the run that opens it says what is wrong.
    }
}

}  // namespace

XFileSpec ImportPublication::Journal(const XFileSpec& folder)
{
    XFileSpec journal(folder);
    journal.SetName("BridgeRun.journal");
    return journal;
}

ImportPublication::ImportPublication(TaskBase& task) : task_(task) {}

ImportPublication::~ImportPublication() = default;

int ImportPublication::Resume(const XFileSpec& folder)
{
    const XFileSpec journal = Journal(folder);
    if (journal.Exists()) {
        RollBackFreshCache(folder);
    }
    return XFileSet::Resume(journal, kPublishedNames);
}

void ImportPublication::SetFolder(const XFileSpec& folder)
{
    folder_ = folder;
}

void ImportPublication::Open()
{
    set_.Open(Journal(folder_), kPublishedNames);
}

void ImportPublication::StartReset()
{
    resetting_ = true;
    // A reset publishes through the journal also outside a run: the fresh
    // cache takes its name only once closed.
    if (!set_.IsOpen()) {
        Open();
    }
    linkedCacheFolder_ = CacheFolderIsLink();
    RemoveFreshCache();
}

bool ImportPublication::CacheFolderIsLink() const
{
    XFileSpec cacheFolder(folder_);
    cacheFolder.AppendFolder(kCacheFolder);
    return cacheFolder.IsLink();
}

platform::HeldFolder ImportPublication::Output() const
{
    return platform::HeldFolder(platform::Utf8FromCp1252(folder_.path));
}

std::string ImportPublication::FreshFolder() const
{
    return linkedCacheFolder_ ? std::string(kCacheFolder) + platform::kPartialSuffix : kCacheFolder;
}

std::string ImportPublication::FreshName() const
{
    return linkedCacheFolder_ ? kCacheName : std::string(kCacheName) + platform::kPartialSuffix;
}

XFileSpec ImportPublication::CacheFile() const
{
    XFileSpec spec(folder_);
    spec.AppendFolder(resetting_ ? FreshFolder().c_str() : kCacheFolder);
    spec.SetName(resetting_ ? FreshName().c_str() : kCacheName);
    return spec;
}

void ImportPublication::RemoveFreshCache() const
{
    // In the real folder held: what an Attendance link leads to, also one
    // swapped in meanwhile, is not this folder's.
    platform::HeldFolder freshFolder;
    std::string inTheWay = FreshFolder() + "/";
    int error = freshFolder.Open(Output(), FreshFolder());
    if (error == ENOENT) {
        return;
    }
    for (const std::string& name : DatabaseFiles(FreshName())) {
        if (error == 0) {
            inTheWay = FreshFolder() + "/" + name;
            error = freshFolder.RemoveFile(name);
            error = error == ENOENT ? 0 : error;
        }
    }
    if (error != 0) {
        ThrowError(error, "The fresh attendance cache cannot be made: %s is in the way (%s).",
                   Entry(folder_, inTheWay).path, platform::ErrorText(error).c_str());
    }
}

// Every reason a run starts the output folder over is judged here, in two
// places: at the run's start, the stored settings (StartOverForSettings);
// where a run that reads attendance opens the cache, what it finds of the
// folder's cache (JudgeFolderCache). A run without attendance never opens
// the cache, and so never starts over for want of one.

void ImportPublication::StartOverForSettings(bool changed)
{
    // The first run into the folder finds no settings: they changed.
    if (changed) {
        StartReset();
    }
}

void ImportPublication::OpenCache()
{
    if (cache_.IsOpen()) {
        return;
    }
    // In a run the folder's cache is judged as it is opened; a reset fills
    // a fresh cache of its own.
    const FolderCache verdict = set_.IsOpen() && !resetting_ ? JudgeFolderCache() : FolderCache::kMake;
    switch (verdict) {
    case FolderCache::kCarryOn:
        break;
    case FolderCache::kStartOver:
        StartReset();
        OpenCacheAt(sqlite::Database::Missing::kMake);
        break;
    case FolderCache::kMake:
        OpenCacheAt(sqlite::Database::Missing::kMake);
        break;
    }
    freshCacheOpened_ = resetting_;
}

// The host holds the rows of the folder's update files, and only the cache
// that marked them knows what they are:
// - an Attendance folder that is a link holds no cache of this folder's:
//   the run starts over, and its publication replaces the link;
// - a cache without the table of a kind (daily or period) whose rows the
//   update files carry is lost for it: none at the name, a file that holds
//   no cached table (empty, as a crash leaves it, or emptied by a tool), or
//   one a table was dropped from. A fill into a new table would send every
//   row it reads but never take back what the source lost meanwhile, so
//   the run starts over and its publication replaces the update files;
// - otherwise the host holds nothing of the tables the cache lacks: the
//   cache carries on where it stands (its fills make the tables), or, with
//   no file at the name, the fills make it.
// The cache is opened where it stands only (SQLite's create flag off), so
// one removed after this judgement fails the run rather than grow anew
// beside the update files. Throws, naming the file, when the cache cannot
// be used, and when the update files cannot be read: what the host holds
// is unknown.
ImportPublication::FolderCache ImportPublication::JudgeFolderCache()
{
    if (CacheFolderIsLink()) {
        task_.Log(4, XString("The attendance cache folder of ") + folder_.path +
                         " is a link; the run sends all attendance anew and replaces the link when it publishes.",
                  "");
        return FolderCache::kStartOver;
    }
    const bool opened = OpenCacheAt(sqlite::Database::Missing::kFail);
    for (const Attendance::CachedTable* table : {&Attendance::kDailyAttendance, &Attendance::kPeriodAttendance}) {
        if ((!opened || !Attendance::HoldsCachedTable(cache_.Database(), table->table)) &&
            UpdateFilesCarryRows(folder_, *table)) {
            CloseCache();
            task_.Log(4, XString("The attendance cache of ") + folder_.path + " is missing, empty or lacks its table " +
                             table->table + " while the folder's update files carry rows of it; the run sends all "
                             "attendance anew and replaces the update files when it publishes.",
                      "");
            return FolderCache::kStartOver;
        }
    }
    return opened ? FolderCache::kCarryOn : FolderCache::kMake;
}

bool ImportPublication::OpenCacheAt(sqlite::Database::Missing missing)
{
    // A reset fills a cache of its own beside the folder's, which takes its
    // name with the run's set and is invisible until then. The cache's
    // folder is held from the output folder down, and the cache and its
    // rollback journal are reached through its descriptor: an Attendance
    // swapped for a link, now or while the run works, leads nowhere else.
    const XFileSpec file = CacheFile();
    const std::string folder = resetting_ ? FreshFolder() : kCacheFolder;
    auto held = std::make_unique<platform::HeldFolder>();
    int error = held->Open(Output(), folder, platform::HeldFolder::Missing::kMake);
    if (error != 0) {
        ThrowError(error, "The attendance cache's folder %s%s/ cannot be used (%s).", folder_.path, folder.c_str(),
                   platform::ErrorText(error).c_str());
    }
    RequireCacheFiles(*held, file);
    const std::string name = platform::Utf8FromCp1252(file.name);
    platform::EntryKind kind = platform::EntryKind::kFile;
    error = held->KindOf(name, kind);
    if (error == ENOENT && missing == sqlite::Database::Missing::kFail) {
        return false;
    }
    RemoveTemporaryLeftovers(*held, task_);
    // The engine's temporary files of the cache (the lists of a fill, the
    // sort of a first fill's indexes) go beside it, on the disk whose room
    // the run needs anyway, rather than into a temporary folder nobody
    // watches.
    cache_.Open(platform::Cp1252FromUtf8(held->Path() + name).c_str(), file.path, held->Path().c_str(),
                set_.IsOpen(), missing);
    cacheFolder_ = std::move(held);
    const sqlite::Database& database = cache_.Database();
    if (database.IsReadOnly()) {
        ThrowError(0, "The attendance cache %s opens for reading only (no permission to write it, or an I/O error): "
                      "the run could not note what it sends.",
                   database.Path());
    }
    TaskLogSink log(task_);
    Attendance::Cache cache(cache_.Database(), log);
    Attendance::RequireSoundCache(cache);
    return true;
}

void ImportPublication::CloseCache()
{
    try {
        cache_.Close();
    } catch (const XException& e) {
        task_.Log(3, XString("Attendance: the cache could not be closed: ") + e.what(), "");
    }
    // The descriptor's number may name another file once closed: it goes
    // with the connection, which the engine keeps when it refused to close.
    if (!cache_.IsOpen() && cacheFolder_ != nullptr) {
        RemoveTemporaryLeftovers(*cacheFolder_, task_);
        cacheFolder_.reset();
    }
}

void ImportPublication::ReplaceEarlierState()
{
    // Every update file goes, so the listing must be whole: a reset that
    // left one would have the host apply it over the attendance sent anew.
    std::vector<platform::FolderEntry> updateFiles;
    const int error = ListUpdateFiles(folder_, updateFiles);
    if (error != 0) {
        ThrowError(error, "Could not list the update files in %s (%s)", folder_.path,
                   platform::ErrorText(error).c_str());
    }
    for (const platform::FolderEntry& entry : updateFiles) {
        const XFileSpec file = Entry(folder_, platform::Cp1252FromUtf8(entry.name));
        // This run's own update file, at a name another file took since it
        // was chosen, stays in the set: it is left out at the publication,
        // and its rows with it.
        if (!set_.Holds(file)) {
            set_.Remove(file);
        }
    }
    set_.Remove(Entry(folder_, "SchoolConfig.xml"));
    // The cache goes last: the fresh one is closed first.
    if (linkedCacheFolder_) {
        // The link goes as a link; a fresh cache's folder takes its name.
        if (freshCacheOpened_) {
            set_.Add(Entry(folder_, kCacheFolder), platform::Publication::kReplace, Order::kLast);
        } else {
            set_.Remove(Entry(folder_, kCacheFolder), Order::kLast);
        }
        return;
    }
    const std::string cache = std::string(kCacheFolder) + "/" + kCacheName;
    // The engine's files left beside the old file would be played back into
    // whatever takes its name.
    for (const char* suffix : kEngineFileSuffixes) {
        set_.Remove(Entry(folder_, cache + suffix), Order::kLast);
    }
    if (freshCacheOpened_) {
        set_.Add(Entry(folder_, cache), platform::Publication::kReplace, Order::kLast);
    } else {
        set_.Remove(Entry(folder_, cache), Order::kLast);
    }
}

void ImportPublication::Publish()
{
    try {
        // The export kept the reads; a run that never exported keeps none.
        cache_.WriteAhead();
    } catch (const sqlite::SqlError& e) {
        // The engine's message names no file.
        ThrowError(e.Code(), "%s in the attendance cache %s", e.what(), cache_.Database().Path());
    }
    const bool allNamed = set_.Publish();
    if (!allNamed) {
        task_.Log(3, "A file of the import set found its name taken and was left out; the attendance rows are "
                     "sent again.", "");
    }
    try {
        // The update file may be the one left out: its rows stay unmarked.
        cache_.Commit(allNamed);
    } catch (const XException& e) {
        // The rows are out: sending them again is harmless.
        task_.Log(3, XString("The attendance rows sent could not be marked in the cache: ") + e.what() +
                         "; they are sent again.", "");
    }
    // A database must not be renamed while open: its rollback journal's
    // name comes from the path it was opened under.
    CloseCache();
    set_.Complete();
    if (const int unsynced = set_.UnsyncedEnd()) {
        // Past the point of no return: the files stand, and the host reads
        // them; only a crash before the disk catches up could undo the
        // journal's removal, and its next run would find every change made.
        task_.Log(4, XString("Warning: the output folder ") + folder_.path + " could not be synced after the "
                         "publication (" + platform::ErrorText(unsynced).c_str() + "); the files written stand.",
                  "");
    }
    EndReset();
}

void ImportPublication::Abandon()
{
    cache_.Abandon();
    CloseCache();
    // Once the journal stands, the fresh cache is the journal's to name.
    if (resetting_ && !Journal(folder_).Exists()) {
        try {
            RemoveFreshCache();
            if (linkedCacheFolder_) {
                Output().RemoveFolder(FreshFolder());
            }
        } catch (const XException& e) {
            task_.Log(8, XString("Attendance: the fresh cache could not be removed: ") + e.what(), "");
        }
    }
    set_.Discard();
    EndReset();
}

void ImportPublication::EndReset()
{
    resetting_ = false;
    linkedCacheFolder_ = false;
    freshCacheOpened_ = false;
}
