// TDEWriter: the attendance cache database as a file: opening it (the
// run's, which the publication holds, or another folder's), dropping the
// cached tables of another folder's and their age test.
#include "writer/TDEWriter.h"

#include <cstring>

#include "utility/XException.h"

namespace {

const char kSetMethod[] = "SetAttendanceDatabase";

// "Attendance/Attendance.db" below the folder.
XFileSpec CacheFile(const XFileSpec& folder)
{
    XFileSpec spec(folder);
    spec.AppendFolder("Attendance");
    spec.SetName("Attendance.db");
    return spec;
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
        if (std::strcmp(spec.path, tdeFolder_.path) == 0) {
            publication_.OpenCache();
            return true;
        }
        spec = CacheFile(spec);
        XFileSpec folderSpec;
        spec.GetParent(folderSpec);
        folderSpec.Create();
        if (globalCacheDb_.IsOpen()) {
            return true;
        }
        // SQLite would follow a link at the file's name and block on a FIFO.
        // Checked without opening: closing a descriptor of a database file
        // would drop the locks SQLite holds on it in this process.
        spec.RequireRegularFile();
        sqlite::DatabaseKey key;
        key.Clear();
        globalCacheDb_.Open(key, spec.path);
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
