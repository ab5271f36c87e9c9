#pragma once
// ImportPublication owns what a run changes for the host at its one point
// of no return: the import set, the attendance marks and, in a reset of the
// output folder, the fresh cache and the removals of the earlier state. It
// has one commit point, Publish: the set takes its names, then the marks are
// committed (rolled back when the update file was left out), then the
// fresh cache, closed, takes the cache's name. A run that ends without
// publishing leaves everything as it was through Abandon. It borrows the
// cache connection of the run and logs through the task. Failures are
// XExceptions (XWriteError for the files), thrown with the path in question.

#include <string>

#include "attendance/SentMarks.h"
#include "utility/Sqlite.h"
#include "utility/XFile.h"

class TaskBase;
namespace platform {
class HeldFolder;
}

class ImportPublication {
public:
    explicit ImportPublication(TaskBase& task);
    // The set's partial files go with it. The cache connection is no longer
    // borrowed by then.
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
    // The marks of the update file, committed at Publish.
    Attendance::SentMarks& Marks() { return marks_; }

    // The stored settings changed: the run starts from none (the task reads
    // the stored settings as missing while IsResetting), fills a fresh
    // cache and replaces the earlier state when it publishes. Clears what
    // an earlier reset left where the fresh cache goes; throws, naming the
    // path, when something else stands there.
    void StartReset();
    bool IsResetting() const { return resetting_; }
    // True when the folder's Attendance folder is a symbolic link.
    bool CacheFolderIsLink() const;
    // Where a reset's fresh cache is.
    XFileSpec FreshCacheFile() const;
    // The run has opened its fresh cache on cache, which Publish closes
    // before the file takes its name, and Abandon before it goes.
    void HoldFreshCache(sqlite::Database& cache);
    // A reset's removals join the set: every update file, the settings and
    // the earlier cache with its rollback journal, or an Attendance link.
    // Throws when the folder cannot be listed; nothing has changed then.
    void ReplaceEarlierState();

    // The one commit point; see above. Throws XWriteError when the set
    // cannot take its names; once the journal stands, the next run
    // completes the publication. A failure of the marks' commit is logged:
    // their rows are sent again. Nothing is left to abandon afterwards.
    void Publish();
    // For a run that ends without publishing: the marks roll back, the
    // fresh cache goes, the set's partial files go and the stored settings
    // are read again. Never throws; nothing after Publish.
    void Abandon();

private:
    // The output folder, whose sub-folders are reached through it.
    platform::HeldFolder Output() const;
    // The folder that holds the fresh cache, relative to the output folder.
    std::string FreshFolder() const;
    // The fresh cache's name in that folder.
    std::string FreshName() const;
    // Removes a fresh cache and its rollback journal; throws naming the
    // path when something in the way stays.
    void RemoveFreshCache() const;
    void EndReset();

    TaskBase& task_;
    XFileSpec folder_;
    XFileSet set_;
    Attendance::SentMarks marks_;
    bool resetting_ = false;
    // Attendance was a link when the reset started: it goes at the
    // publication, and the fresh cache waits in a real folder of its own.
    bool linkedCacheFolder_ = false;
    // The fresh cache's connection, borrowed from the run.
    sqlite::Database* freshCache_ = nullptr;
};
