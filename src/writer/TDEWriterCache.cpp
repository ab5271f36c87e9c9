// TDEWriter: the attendance cache database as a file: opening it (a fresh one
// in a reset), handing the output folder's copy to the import set, dropping
// the cached tables and their age test.
#include "writer/TDEWriter.h"

#include <cstring>

#include "utility/XException.h"

namespace {

const char kSetMethod[] = "SetAttendanceDatabase";

const char kCacheName[] = "Attendance.db";

// "Attendance/<name>" below the folder.
XFileSpec CacheFolderFile(const XFileSpec& folder, const XString& name)
{
    XFileSpec spec(folder);
    spec.AppendFolder("Attendance");
    spec.SetName(name.CStr());
    return spec;
}

XFileSpec CacheFile(const XFileSpec& folder)
{
    return CacheFolderFile(folder, kCacheName);
}

// The engine's rollback journal of a database file.
XFileSpec RollbackJournal(const XFileSpec& database)
{
    XFileSpec spec(database);
    spec.SetName((XString(database.name) + "-journal").CStr());
    return spec;
}

// A reset's fresh cache: the cache under its partial name, which the import
// set renames onto the cache.
XFileSpec FreshCacheFile(const XFileSpec& folder)
{
    return CacheFolderFile(folder, XString(kCacheName) + platform::kPartialSuffix);
}

// Deletes the fresh cache and its rollback journal; throws as
// XFileSpec::Delete does.
void DeleteFreshCache(const XFileSpec& folder)
{
    const XFileSpec fresh = FreshCacheFile(folder);
    fresh.Delete();
    RollbackJournal(fresh).Delete();
}

// Removes an Attendance folder of the folder that is a link, as a link (the
// cache it leads to belongs to that other place); true when there was one.
bool RemoveLinkedCacheFolder(const XFileSpec& folder)
{
    XFileSpec linked(folder);
    linked.AppendFolder("Attendance");
    return linked.IsLink() && linked.Delete();
}

}  // namespace

bool TDEWriter::SetAttendanceDatabase(const char* folder)
{
    const XString folderText(folder);
    XFileSpec spec;
    try {
        XString path(folderText);
        if (path.Length() > 0 && path.CStr()[path.Length() - 1] != '/') {
            path += "/";
        }
        spec.SetPath(path.CStr());
        if (!spec.Exists()) {
            spec = tdeFolder_;
            Log(8, XString("Folder does not exist") + folderText + " trying: " + tdeFolder_.path, kSetMethod);
        }
        // A reset fills a cache of its own beside the output folder's, which
        // takes its name with the run's set and is invisible until then.
        const bool fresh = resetting_ && std::strcmp(spec.path, tdeFolder_.path) == 0;
        if (fresh && !attendanceDb_.IsOpen()) {
            RemoveLinkedCacheFolder(tdeFolder_);
        }
        spec = fresh ? FreshCacheFile(spec) : CacheFile(spec);
        XFileSpec folderSpec;
        spec.GetParent(folderSpec);
        folderSpec.Create();
        if (attendanceDb_.IsOpen()) {
            return true;
        }
        if (fresh) {
            // Left by a reset that never published.
            DeleteFreshCache(tdeFolder_);
        }
        // SQLite would follow a link at the file's name and block on a FIFO.
        // Checked without opening: closing a descriptor of a database file
        // would drop the locks SQLite holds on it in this process.
        spec.RequireRegularFile();
        sqlite::DatabaseKey key;
        key.Clear();
        attendanceDb_.Open(key, spec.path);
        freshCache_ = fresh;
        return true;
    } catch (const XException& e) {
        Log(8, XString("Set Database: ") + e.what(), kSetMethod);
        Log(8, XString("Tried to set: ") + folderText + " tried: " + spec.path, kSetMethod);
        return false;
    }
}

bool TDEWriter::CheckSQLiteUpdateDate(const char* name)
{
    try {
        XDate lastDate;
        XTime lastTime;
        sqlite::Query query(attendanceDb_);
        const XString sql = XString("SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT=") + XString(name).SingleQuoted();
        query.Prepare(sql.CStr());
        Log(9, XString("UpdateConfig Query: ") + query.Sql(), "");
        while (query.Step()) {
            const char* updated = query.StringColumn(query.FindColumn("UPDATED"));
            lastDate = XDate();
            lastTime = XTime();
            if (updated == nullptr) {
                continue;
            }
            XDate::Parse(XDateFormat("YYYY-MM-DD"), updated, lastDate);
            if (std::strlen(updated) > 11) {
                XTime::Parse(XTimeFormat("HH:NN:SS.LLL"), updated + 11, lastTime);
            }
        }
        const XDateTime now = XDateTime::Now();
        int carry = 0;
        lastTime.AddHalfDay(&carry);
        const XDate limitDate((lastDate.IsNull() ? 0 : lastDate.DayNumber()) + carry);
        return now.date > limitDate || (now.date == limitDate && lastTime < now.time);
    } catch (const XException& e) {
        Log(8, XString("Check SQLite Update Date: ") + e.what(), "");
        return true;
    }
}

void TDEWriter::AbandonUnpublished()
{
    attendanceMarks_.Abandon();
    if (freshCache_) {
        try {
            attendanceDb_.Close();
            DeleteFreshCache(tdeFolder_);
        } catch (const XException& e) {
            Log(8, XString("Attendance: the fresh cache could not be removed: ") + e.what(), "");
        }
    }
    EndReset();
}

namespace Attendance {

void DeleteDatabase(TDEWriter& writer)
{
    // Marks not yet committed go with the file they belong to.
    writer.attendanceMarks_.Abandon();
    if (writer.attendanceDb_.IsOpen()) {
        writer.attendanceDb_.Close();
    }
    try {
        if (RemoveLinkedCacheFolder(writer.tdeFolder_)) {
            return;
        }
        const XFileSpec cache = CacheFile(writer.tdeFolder_);
        // A rollback journal left beside the old file would be played back
        // into whatever takes its name.
        writer.importSet_.Remove(RollbackJournal(cache));
        if (writer.freshCache_) {
            writer.importSet_.Add(cache, platform::Publication::kReplace);
            // The set's now: it removes the file unpublished, or its journal
            // gives it its name, also in the next run.
            writer.freshCache_ = false;
        } else {
            writer.importSet_.Remove(cache);
        }
    } catch (const XException&) {
        writer.Log(8, "Attendance: Database could not be deleted", "");
    }
}

void DropTable(TDEWriter& writer, const char* name)
{
    if (!writer.CheckSQLiteUpdateDate(name)) {
        return;
    }
    try {
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
            if (std::strcmp(name, table) == 0) {
                writer.attendanceDb_.Execute("DROP TABLE %s", table);
            }
        }
    } catch (const XException& e) {
        writer.Log(3, XString("Failed to Drop table: ") + name + ": " + e.what(), "");
    }
}

}  // namespace Attendance
