#pragma once
// ImportPublication owns what a run changes for the host at its one point
// of no return: the import set, the attendance cache of the run (what the
// fills read, and the marks of the update file) and, in a reset of the
// output folder, the fresh cache and the removals of the earlier state. It
// has one commit point, Publish: the set takes its names, then the marks
// are committed (rolled back when the update file was left out), then the
// cache is closed and a fresh one takes the cache's name. A run that ends
// without publishing leaves everything the host reads as it was through
// Abandon, and marks nothing. It decides whether a run starts the folder
// over, for every reason there is (StartOverForSettings, OpenCache). It logs
// through the task. Failures are XExceptions (XWriteError for the files),
// thrown with the path in question.

#include <memory>
#include <string>

#include "attendance/RunCache.h"
#include "platform/HeldFolder.h"
#include "utility/Sqlite.h"
#include "utility/XFile.h"

class TaskBase;
namespace platform {
class HeldFolder;
}

class ImportPublication {
public:
    explicit ImportPublication(TaskBase& task);
    // The set's partial files go with it; the cache's changes roll back.
    ~ImportPublication();
    ImportPublication(const ImportPublication&) = delete;
    ImportPublication& operator=(const ImportPublication&) = delete;

    // Completes a publication a run ended in the middle of, if any (a
    // fresh cache cut short in its commit is rolled back first). Answers
    // why a journal was set aside, else 0; throws XWriteError when the
    // publication cannot be completed.
    static int Resume(const XFileSpec& folder);
    // The file that lists the changes of the import set while it is being
    // published.
    static XFileSpec Journal(const XFileSpec& folder);

    // The output folder of the runs to come.
    void SetFolder(const XFileSpec& folder);
    // Opens an empty set for a run into the folder.
    void Open();
    // The files of the set; outside a run the set is not open and files
    // take their names at once.
    XFileSet& Files() { return set_; }
    // The run starts over when the stored settings changed (none stored: a
    // first run). Throws as StartReset does.
    void StartOverForSettings(bool changed);
    // Opens the run's attendance cache, "Attendance/Attendance.db" of the
    // folder or, in a reset, the fresh cache, making its folder; in a run
    // its fills are kept only together. Nothing when it is open. In a run
    // this is where the run decides whether what it finds of the folder's
    // cache makes it start over (JudgeFolderCache): the cache is made only
    // by a run that starts it, never beside update files whose rows it
    // would not know. The engine's temporary files that a run killed or a
    // failed removal left in the cache's folder go first. Throws XException,
    // naming the file, when a link or anything but a regular file stands at
    // its name or at that of a file the engine keeps beside it (its journal,
    // WAL log and index), the engine cannot open it, it opens only for
    // reading or is damaged, or the update files that would tell whether it
    // is lost cannot be read.
    void OpenCache();
    // The run's attendance cache; closed until OpenCache.
    Attendance::RunCache& Cache() { return cache_; }

    // The run starts over: from none of the stored settings (the task
    // reads them as missing while IsResetting), it fills a fresh cache and
    // replaces the earlier state when it publishes. Called for stored
    // settings that changed, and by OpenCache for a cache it finds lost.
    // Clears what an earlier reset left where the fresh cache goes; throws,
    // naming the path, when something else stands there.
    void StartReset();
    bool IsResetting() const { return resetting_; }
    // Where the run's cache is: in a reset, the fresh cache.
    XFileSpec CacheFile() const;
    // A reset's removals join the set: every update file, the settings and
    // the earlier cache with the engine's files beside it, or an
    // Attendance link.
    // Throws when the folder cannot be listed; nothing has changed then.
    void ReplaceEarlierState();

    // The one commit point; see above. First the cache's changes are
    // written into its file, so that a full disk fails before anything is
    // named (XException naming the cache). Throws XWriteError when the set
    // cannot take its names; once the journal stands, the next run
    // completes the publication. A failure of the cache's commit is logged:
    // the rows are sent again. Once the journal is gone the set stands: a
    // folder that cannot be synced then is logged as a warning. Nothing is
    // left to abandon afterwards.
    void Publish();
    // For a run that ends without publishing: the marks roll back, and so
    // do the fills unless all were done, the fresh cache goes, the set's
    // partial files go and the stored settings are read again. Never
    // throws; nothing after Publish.
    void Abandon();

private:
    // True when the folder's Attendance folder is a symbolic link.
    bool CacheFolderIsLink() const;
    // The output folder, whose sub-folders are reached through it.
    platform::HeldFolder Output() const;
    // The folder that holds the fresh cache, relative to the output folder.
    std::string FreshFolder() const;
    // The fresh cache's name in that folder.
    std::string FreshName() const;
    // Removes a fresh cache and the engine's files beside it; throws naming
    // the path when something in the way stays.
    void RemoveFreshCache() const;
    void EndReset();

    // What a run that does not start over yet does with the folder's
    // cache, which it opens where it stands to judge it.
    enum class FolderCache {
        // The cache stands and is open.
        kCarryOn,
        // None stands, and the host holds nothing a cache would know: the
        // fills make it.
        kMake,
        // The cache is lost, or not this folder's: the run starts over.
        kStartOver,
    };
    FolderCache JudgeFolderCache();
    // Opens the cache CacheFile names; false, with nothing opened, when the
    // file is missing and missing is kFail. Throws as OpenCache does.
    bool OpenCacheAt(sqlite::Database::Missing missing);
    // Closes the cache, logging what the engine refused, and removes the
    // temporary files its connection could not.
    void CloseCache();

    TaskBase& task_;
    XFileSpec folder_;
    XFileSet set_;
    // The folder of the run's cache, held while the cache is open: the
    // cache is reached through its descriptor.
    std::unique_ptr<platform::HeldFolder> cacheFolder_;
    Attendance::RunCache cache_;
    bool resetting_ = false;
    // Attendance was a link when the reset started: it goes at the
    // publication, and the fresh cache waits in a real folder of its own.
    bool linkedCacheFolder_ = false;
    // The run opened the fresh cache: it takes the cache's name.
    bool freshCacheOpened_ = false;
};
