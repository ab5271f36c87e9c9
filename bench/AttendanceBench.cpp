// The attendance cache against bare SQLite, in one run:
// - the fill: 1,000,000 records through the fill's window loop, column
//   mapping and row operations into DAILY_ATT, one transaction, against the
//   same number of prepared INSERTs of the same rows in one transaction;
// - the export with marking on that cache with 10% of the rows changed
//   (select, write the update file, mark, make the file final and commit),
//   against the same number of prepared UPDATEs by key in one transaction,
//   and, to show what the design's statements cost, against bare SQLite
//   running the export's own SELECT and marking UPDATE the same way.
// Prints rows per second of each and their ratios. The baselines call
// SQLite themselves, so this file includes its header.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "attendance/AttendanceExport.h"
#include "attendance/AttendanceFill.h"
#include "attendance/SentMarks.h"
#include "utility/LUTEntry.h"
#include "utility/XTextFile.h"

namespace {

constexpr int kStudents = 10000;
constexpr int kDays = 100;
constexpr int kRows = kStudents * kDays;
const XDate kFirstDay = XDate::FromYMD(2010, 9, 1);

// The values of record i, as the source would give them.
struct Record {
    char student[16];
    char date[16];  // dd/mm/yyyy
    char iso[16];   // yyyy-mm-dd
};

void MakeRecord(int i, Record& record)
{
    std::snprintf(record.student, sizeof record.student, "S%05d", i / kDays);
    int year = 0;
    int month = 0;
    int day = 0;
    XDate(kFirstDay.DayNumber() + i % kDays).ToYMD(year, month, day);
    std::snprintf(record.date, sizeof record.date, "%02d/%02d/%04d", day, month, year);
    std::snprintf(record.iso, sizeof record.iso, "%04d-%02d-%02d", year, month, day);
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Quiet : public Attendance::LogSink {
public:
    void Log(int level, const XString& message, const XString&) override
    {
        if (level <= 4) {
            std::fprintf(stderr, "log %d: %s\n", level, message.CStr());
        }
    }
};

// A source of kRows records in one window.
class GeneratedSource : public Attendance::FillSource {
public:
    void PutJobText(const XString&) override {}
    void FilterAttendance(XDate&, XDate&) override {}
    bool OpenTable() override { return true; }
    bool GetFirstRecord() override
    {
        row_ = 0;
        return true;
    }
    bool GetNextRecord() override { return ++row_ < kRows; }
    bool IncludeRecord() override { return true; }
    void ReadValues(std::vector<XString>& values) override
    {
        Record record;
        MakeRecord(row_, record);
        values.assign({record.student, record.date, "AM", "A", "ILL", "Y", "1"});
    }
    void ResetAttendanceFilter() override {}

private:
    int row_ = 0;
};

class NoTables : public Attendance::ExportHost {
public:
    explicit NoTables(XTextFile& file) : file_(file) {}
    void Log(int level, const XString& message, const XString& method) override { quiet_.Log(level, message, method); }
    void PutJobText(const XString&) override {}
    void StartSection(const XString& title, const XString&, const std::vector<XString>&) override
    {
        file_.Write(XString("// ") + title + "\r\n");
    }
    bool IsStudentIncluded(const XString&) override { return true; }
    void StampUpdate() override {}
    void EndSection() override {}

private:
    XTextFile& file_;
    Quiet quiet_;
};

void Check(int result, sqlite3* db, const char* what)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

void Exec(sqlite3* db, const char* sql)
{
    Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

const char kCreate[] =
    "CREATE TABLE DAILY_ATT (stdkey VARCHAR(100), attdate DATETIME, timeframe VARCHAR(100), reason VARCHAR(100), "
    "excused VARCHAR(100), absent VARCHAR(100), tardy VARCHAR(100), truant VARCHAR(100), discipline VARCHAR(100), "
    "header VARCHAR(10), oldcode VARCHAR(100), newcode VARCHAR(100), PRIMARY KEY (stdkey, attdate, timeframe, "
    "header))";
// Sends every row, then changes every tenth.
const char kSendAllChangeTenth[] =
    "UPDATE DAILY_ATT SET oldcode = newcode; UPDATE DAILY_ATT SET newcode = 'T' WHERE rowid % 10 = 0";

// One prepared statement run once per row with its texts bound.
void RunPrepared(sqlite3* db, const char* sql, int rows, const std::function<std::vector<const char*>(int, Record&)>& bind)
{
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
    Record record;
    for (int i = 0; i < rows; ++i) {
        const std::vector<const char*> values = bind(i, record);
        for (size_t v = 0; v < values.size(); ++v) {
            sqlite3_bind_text(statement, static_cast<int>(v + 1), values[v], -1, SQLITE_TRANSIENT);
        }
        Check(sqlite3_step(statement), db, sql);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

}  // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvadel-attendance-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string cachePath = (folder / "Attendance.db").string();
    const std::string rawPath = (folder / "Raw.db").string();

    // Bare SQLite: the same rows, prepared INSERTs in one transaction.
    sqlite3* raw = nullptr;
    Check(sqlite3_open(rawPath.c_str(), &raw), raw, "open");
    Exec(raw, kCreate);
    const double rawInsert = Seconds([&] {
        Exec(raw, "BEGIN");
        RunPrepared(raw,
                    "INSERT INTO DAILY_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, "
                    "timeframe, header, newcode, oldcode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                    kRows, [](int i, Record& record) -> std::vector<const char*> {
                        MakeRecord(i, record);
                        return {record.student, record.iso, "ILL", "Y", "1", "", "", "", "AM", "AttTimeFrameRef", "A",
                                nullptr};
                    });
        Exec(raw, "COMMIT");
    });

    // The fill.
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), cachePath.c_str());
    Quiet quiet;
    XVector daily(1, CompareByText);
    XVector period(1, CompareByText);
    daily.Add(new XString("AttTimeFrameRef"));
    bool warn = true;
    double fill = 0;
    {
        Attendance::Cache rows(cache, quiet);
        Attendance::CreateTable(rows, "DAILY_ATT");
        Attendance::FillTarget target{rows,  "DAILY_ATT",   "Student Daily Attendance",
                                      {"AttStdRef", "AttDate", "AttTimeFrameRef", "AttAttCodeRef", "AttAttReasonRef",
                                       "AttExcused", "AttAbs"},
                                      "dd/mm/yyyy", daily, period, warn};
        GeneratedSource source;
        fill = Seconds([&] { Attendance::Fill(source, target, XDate(), XDate(), XDate()); });
    }

    // Ten percent changed in both databases.
    Exec(raw, kSendAllChangeTenth);
    cache.Execute(kSendAllChangeTenth);
    const int changed = kRows / 10;

    const double rawUpdate = Seconds([&] {
        Exec(raw, "BEGIN");
        RunPrepared(raw,
                    "UPDATE DAILY_ATT SET oldcode = newcode WHERE stdkey = ?1 AND attdate = ?2 AND timeframe = ?3 AND "
                    "header = ?4",
                    changed, [](int i, Record& record) -> std::vector<const char*> {
                        MakeRecord(i * 10 + 9, record);  // rowid 10 * (i + 1) is row 10 * i + 9
                        return {record.student, record.iso, "AM", "AttTimeFrameRef"};
                    });
        Exec(raw, "COMMIT");
    });

    // The export's statements on bare SQLite: the changed rows selected by
    // a scan, each marked while the scan is open, one transaction.
    Exec(raw, "UPDATE DAILY_ATT SET oldcode = 'A', newcode = CASE WHEN rowid % 10 = 0 THEN 'T' ELSE 'A' END");
    const double rawMarking = Seconds([&] {
        Exec(raw, "BEGIN");
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* mark = nullptr;
        Check(sqlite3_prepare_v2(raw,
                                 "SELECT stdkey, attdate, reason, excused, absent, tardy, truant, discipline, "
                                 "timeframe, oldcode, newcode FROM DAILY_ATT WHERE newcode IS NOT NULL AND (newcode <> "
                                 "oldcode OR oldcode IS NULL) AND (header = 'AttTimeFrameRef' OR header = '')",
                                 -1, &select, nullptr),
              raw, "select");
        Check(sqlite3_prepare_v2(raw,
                                 "UPDATE DAILY_ATT SET oldcode = newcode WHERE stdkey = ?1 AND attdate = ?2 AND "
                                 "timeframe = ?3 AND newcode = ?4 AND header IN (?5, '')",
                                 -1, &mark, nullptr),
              raw, "mark");
        // stdkey, attdate, timeframe and newcode into the mark's parameters.
        const int columnOfParameter[] = {0, 1, 8, 10};
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int parameter = 1; parameter <= 4; ++parameter) {
                const unsigned char* value = sqlite3_column_text(select, columnOfParameter[parameter - 1]);
                sqlite3_bind_text(mark, parameter, reinterpret_cast<const char*>(value), -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_text(mark, 5, "AttTimeFrameRef", -1, SQLITE_STATIC);
            Check(sqlite3_step(mark), raw, "mark");
            sqlite3_reset(mark);
        }
        sqlite3_finalize(select);
        sqlite3_finalize(mark);
        Exec(raw, "COMMIT");
    });

    XTextFile file("", '\t', "", "");
    const XFileSpec written((folder / "Update 20100101000000.TDU.tmp").string().c_str());
    const XFileSpec finished((folder / "Update 20100101000000.TDU").string().c_str());
    const double exported = Seconds([&] {
        file.Open(written, XFile::kModeWrite, false);
        Attendance::SentMarks marks;
        marks.Begin(cache);
        NoTables host(file);
        Attendance::ExportTarget target{cache, file, "dd/mm/yyyy", daily, marks, false};
        Attendance::ExportTable(host, Attendance::kDailyAttendance, target);
        marks.Publish(file, finished);
    });
    sqlite3_close(raw);

    sqlite3* check = nullptr;
    sqlite3_open(cachePath.c_str(), &check);
    sqlite3_stmt* left = nullptr;
    sqlite3_prepare_v2(check, "SELECT count(*) FROM DAILY_ATT WHERE oldcode IS NOT newcode", -1, &left, nullptr);
    sqlite3_step(left);
    const int pending = sqlite3_column_int(left, 0);
    sqlite3_finalize(left);
    sqlite3_close(check);

    const double fillRate = kRows / fill;
    const double insertRate = kRows / rawInsert;
    const double exportRate = changed / exported;
    const double updateRate = changed / rawUpdate;
    const double markingRate = changed / rawMarking;
    std::printf("rows: %d, changed: %d, still pending after the export: %d, update file: %.1f MB\n", kRows, changed,
                pending, static_cast<double>(std::filesystem::file_size(finished.path)) / 1e6);
    std::printf("fill:   %10.0f rows/s   SQLite prepared INSERT: %10.0f rows/s   ratio %.2f\n", fillRate, insertRate,
                fillRate / insertRate);
    std::printf("export: %10.0f rows/s   SQLite prepared UPDATE: %10.0f rows/s   ratio %.2f\n", exportRate,
                updateRate, exportRate / updateRate);
    std::printf("        (SQLite running the export's own SELECT and marking UPDATE: %.0f rows/s, ratio %.2f)\n",
                markingRate, exportRate / markingRate);
    daily.DeleteAll<XString>();
    std::filesystem::remove_all(folder);
    return 0;
}
