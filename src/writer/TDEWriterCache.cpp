// TDEWriter: the attendance cache database as a file: opening it (the
// run's, which the publication holds, or another folder's), dropping the
// cached tables of the global folder's and their age test.
#include "writer/TDEWriter.h"

#include <cstring>
#include <memory>

#include "platform/CodePage.h"
#include "platform/HeldFolder.h"
#include "utility/XException.h"

namespace {

const char kSetMethod[] = "SetAttendanceDatabase";
const char kCacheFolder[] = "Attendance";
const char kCacheName[] = "Attendance.db";

// "Attendance/Attendance.db" below the folder.
XFileSpec CacheFile(const XFileSpec& folder)
{
    XFileSpec spec(folder);
    spec.AppendFolder(kCacheFolder);
    spec.SetName(kCacheName);
    return spec;
}

// Holds the folder spec names, its links followed; throws, naming it,
// when no folder stands there.
void HoldNamed(platform::HeldFolder& named, const XFileSpec& spec)
{
    const int error = named.OpenNamed(platform::Utf8FromCp1252(spec.path));
    if (error != 0) {
        ThrowError(error, "The folder %s cannot be opened (%s)", spec.path, platform::ErrorText(error).c_str());
    }
}

// Opens the cache of another folder than the output folder on database,
// where it stands; the folder it is reached through is held until the
// database is closed. Throws, naming the file, when none stands there as a
// file.
std::unique_ptr<platform::HeldFolder> OpenStandingCache(const platform::HeldFolder& folder, const XFileSpec& cache,
                                                        sqlite::Database& database)
{
    // Reached through the folders held from the named one down, never
    // through a link, and opened only as a file that stands there: nothing
    // is made in another folder. SQLite would follow a link at the file's
    // name and block on a FIFO.
    auto cacheFolder = std::make_unique<platform::HeldFolder>();
    int error = cacheFolder->Open(folder, kCacheFolder);
    platform::EntryKind kind = platform::EntryKind::kOther;
    if (error == 0) {
        error = cacheFolder->KindOf(kCacheName, kind);
    }
    if (error == 0 && kind != platform::EntryKind::kFile) {
        error = kind == platform::EntryKind::kLink ? platform::kErrorSymbolicLink : platform::kErrorNotRegularFile;
    }
    if (error != 0) {
        ThrowError(error, "No attendance cache stands at %s (%s)", cache.path, platform::ErrorText(error).c_str());
    }
    sqlite::DatabaseKey key;
    key.Clear();
    database.Open(key, platform::Cp1252FromUtf8(cacheFolder->Path() + kCacheName).c_str(), cache.path, nullptr,
                  sqlite::Database::Missing::kFail);
    return cacheFolder;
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
        platform::HeldFolder named;
        HoldNamed(named, spec);
        if (IsOutputFolder(named)) {
            publication_.OpenCache();
            return true;
        }
        if (globalCacheDb_.IsOpen()) {
            return true;
        }
        globalCacheFolder_ = OpenStandingCache(named, CacheFile(spec), globalCacheDb_);
        return true;
    } catch (const XException& e) {
        Log(8, XString("Set Database: ") + e.what(), kSetMethod);
        Log(8, XString("Tried to set: ") + folderText + " tried: " + spec.path, kSetMethod);
        return false;
    }
}

bool TDEWriter::IsOutputFolder(const platform::HeldFolder& folder) const
{
    // Told by what the folders are: another spelling of the output folder,
    // or a link to it, names it too.
    return folder.IsSameFolder(platform::HeldFolder(platform::Utf8FromCp1252(tdeFolder_.path)));
}

void TDEWriter::DropGlobalCacheTables()
{
    if (!globalFolder_.Exists()) {
        return;
    }
    try {
        platform::HeldFolder named;
        HoldNamed(named, globalFolder_);
        // A global folder that is the output folder holds the cache the run
        // has just published.
        if (IsOutputFolder(named)) {
            return;
        }
        if (!globalCacheDb_.IsOpen()) {
            globalCacheFolder_ = OpenStandingCache(named, CacheFile(globalFolder_), globalCacheDb_);
        }
    } catch (const XException& e) {
        Log(8, XString("Attendance: the global folder's cache: ") + e.what(), "");
        return;
    }
    Attendance::DropTable(*this, "PERIOD_ATT");
    Attendance::DropTable(*this, "DAILY_ATT");
    try {
        globalCacheDb_.Close();
    } catch (const XException& e) {
        Log(8, XString("Attendance: ") + e.what(), "");
    }
    if (!globalCacheDb_.IsOpen()) {
        globalCacheFolder_.reset();
    }
}

bool TDEWriter::CheckSQLiteUpdateDate(const char* name)
{
    try {
        XDate lastDate;
        XTime lastTime;
        sqlite::Query query(globalCacheDb_);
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

namespace Attendance {

void DropTable(TDEWriter& writer, const char* name)
{
    if (!writer.CheckSQLiteUpdateDate(name)) {
        return;
    }
    try {
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
            if (std::strcmp(name, table) == 0) {
                writer.globalCacheDb_.Execute("DROP TABLE %s", table);
            }
        }
    } catch (const XException& e) {
        writer.Log(3, XString("Failed to Drop table: ") + name + ": " + e.what(), "");
    }
}

}  // namespace Attendance
