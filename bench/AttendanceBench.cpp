// The attendance cache against bare SQLite, in one run:
// - the fill: 1,000,000 records, each with its key and change, through the
//   fill's window loop, column mapping and record store into DAILY_ATT, one
//   transaction, against the same number of prepared INSERTs of the same
//   rows in one transaction;
// - the export with marking on that cache with 10% of the rows changed
//   (select, write the update file, mark, make the file final and commit),
//   against the same number of prepared UPDATEs by key in one transaction,
//   and, to show what the export adds to its own statements, against bare
//   SQLite running the very statements the export runs (ChangedRowsSql,
//   MarkRowsSql) the same way.
// Each is timed over a few rounds and the best round counts: the fill over
// the first argument's number (3 by default), the shorter export and its
// baselines over three times as many. Prints rows per second of each and
// their ratios. The baselines call SQLite themselves, so this file includes
// its header.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The values of record i, as the source would give them. Records are read by
// student, but their keys were given day by day, as a school enters them.
struct Record {
    char student[16];
    char date[16];  // dd/mm/yyyy
    char iso[16];   // yyyy-mm-dd
    char key[16];
    char changed[32];  // yyyy-mm-dd hh:mm:ss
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
    std::snprintf(record.key, sizeof record.key, "%d", (i % kDays) * kStudents + i / kDays);
    std::snprintf(record.changed, sizeof record.changed, "%s 08:00:00", record.iso);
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
    bool Filter(const Attendance::Read&) override { return true; }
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
        values.assign({record.student, record.date, "AM", "A", "ILL", "Y", "1", record.key, record.changed});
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
    "header VARCHAR(10), oldcode VARCHAR(100), newcode VARCHAR(100), srckey VARCHAR(100), changed VARCHAR(100), "
    "oldreason VARCHAR(100), PRIMARY KEY (stdkey, attdate, timeframe, header))";
// Sends every row, then changes every tenth.
const char kSendAllChangeTenth[] =
    "UPDATE DAILY_ATT SET oldcode = newcode, oldreason = reason; UPDATE DAILY_ATT SET newcode = 'T' WHERE rowid % 10 "
    "= 0";
// Makes the changed rows unsent again for the next round.
const char kUnsendChanged[] = "UPDATE DAILY_ATT SET oldcode = 'A' WHERE rowid % 10 = 0";

// One prepared statement run once per row with its texts bound.
void RunPrepared(sqlite3* db, const char* sql, int rows,
                 const std::function<std::vector<const char*>(int, Record&)>& bind)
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

// The rows whose code differs from the code last sent.
int CountPending(sqlite::Database& database)
{
    sqlite::Query query(database);
    query.Prepare("SELECT count(*) FROM DAILY_ATT WHERE oldcode IS NOT newcode");
    query.Step();
    const int pending = std::atoi(query.StringColumn(0));
    query.Finalize();
    return pending;
}

int ColumnNamed(sqlite3_stmt* statement, const char* name)
{
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        if (std::strcmp(sqlite3_column_name(statement, column), name) == 0) {
            return column;
        }
    }
    throw std::runtime_error(std::string("no column ") + name);
}

// The export's own SELECT and marking UPDATE of the default header's group,
// in one transaction: the rows are read with their rowids and marked by them,
// kRowsMarkedTogether rows to a statement while the scan is open, as the export
// marks rows its own statement would find. Throws unless it read and marked
// the rows expected.
void RunExportStatements(sqlite3* db, int expected)
{
    const XString header(Attendance::kDailyAttendance.defaultHeader);
    const XString selectSql = Attendance::ChangedRowsSql(Attendance::kDailyAttendance, header);
    const XString markSql = Attendance::MarkRowsSql(Attendance::kDailyAttendance, Attendance::kRowsMarkedTogether);
    Exec(db, "BEGIN");
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* mark = nullptr;
    Check(sqlite3_prepare_v2(db, selectSql.CStr(), -1, &select, nullptr), db, selectSql.CStr());
    Check(sqlite3_prepare_v2(db, markSql.CStr(), -1, &mark, nullptr), db, markSql.CStr());
    const int rowid = ColumnNamed(select, "rowid");
    int read = 0;
    int marked = 0;
    int waiting = 0;
    const auto markWaiting = [&] {
        if (waiting == 0) {
            return;
        }
        Check(sqlite3_step(mark), db, "mark");
        marked += sqlite3_changes(db);
        sqlite3_reset(mark);
        sqlite3_clear_bindings(mark);
        waiting = 0;
    };
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(select)) == SQLITE_ROW) {
        ++read;
        const unsigned char* value = sqlite3_column_text(select, rowid);
        sqlite3_bind_text(mark, ++waiting, reinterpret_cast<const char*>(value), -1, SQLITE_TRANSIENT);
        if (waiting == Attendance::kRowsMarkedTogether) {
            markWaiting();
        }
    }
    Check(result, db, "select");
    markWaiting();
    sqlite3_finalize(select);
    sqlite3_finalize(mark);
    Exec(db, "COMMIT");
    if (read != expected || marked != expected) {
        throw std::runtime_error("the export's statements read " + std::to_string(read) + " and marked " +
                                 std::to_string(marked) + " rows of " + std::to_string(expected));
    }
}

// Best of the rounds: the machine is shared, so a single timing says little.
struct Best {
    double seconds = 0;
    void Take(double time)
    {
        if (seconds == 0 || time < seconds) {
            seconds = time;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvadel-attendance-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string cachePath = (folder / "Attendance.db").string();
    const std::string rawPath = (folder / "Raw.db").string();

    Quiet quiet;
    XVector daily(1, CompareByText);
    XVector period(1, CompareByText);
    daily.Add(new XString(Attendance::kDailyAttendance.defaultHeader));
    sqlite::Database cache;
    sqlite3* raw = nullptr;

    // Each round fills both databases afresh; the last round's stay for the
    // export.
    Best insertTime;
    Best fillTime;
    for (int round = 0; round < rounds; ++round) {
        if (raw != nullptr) {
            sqlite3_close(raw);
            cache.Close();
        }
        std::filesystem::remove(rawPath);
        std::filesystem::remove(cachePath);

        // Bare SQLite: the same rows, prepared INSERTs in one transaction.
        Check(sqlite3_open(rawPath.c_str(), &raw), raw, "open");
        // The cache's page size, so that the ratio shows our code alone.
        Exec(raw, ("PRAGMA page_size = " + std::to_string(Attendance::kCachePageSize)).c_str());
        Exec(raw, kCreate);
        insertTime.Take(Seconds([&] {
            Exec(raw, "BEGIN");
            RunPrepared(raw,
                        "INSERT INTO DAILY_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, "
                        "timeframe, header, newcode, oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                        "?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                        kRows, [](int i, Record& record) -> std::vector<const char*> {
                            MakeRecord(i, record);
                            return {record.student, record.iso, "ILL", "Y",  "1", "", "", "", "AM",
                                    "AttTimeFrameRef", "A", nullptr, record.key, record.changed};
                        });
            Exec(raw, "COMMIT");
        }));

        // The fill.
        cache.Open(sqlite::DatabaseKey(), cachePath.c_str());
        bool warn = true;
        Attendance::Cache rows(cache, quiet);
        Attendance::CreateTable(rows, "DAILY_ATT");
        Attendance::UpgradeTable(rows, "DAILY_ATT");
        Attendance::FillTarget target{rows,  "DAILY_ATT",   "Student Daily Attendance",
                                      {"AttStdRef", "AttDate", "AttTimeFrameRef", "AttAttCodeRef", "AttAttReasonRef",
                                       "AttExcused", "AttAbs", "AttRecordRef", "AttChangeStamp"},
                                      "dd/mm/yyyy", daily, period, warn, nullptr, nullptr, {}, nullptr};
        GeneratedSource source;
        fillTime.Take(Seconds([&] { Attendance::Fill(source, target, XDate(), XDate(), XDate()); }));
    }

    // Every row sent once, then every tenth changed.
    Exec(raw, kSendAllChangeTenth);
    cache.Execute(kSendAllChangeTenth);
    const int changed = kRows / 10;

    Best updateTime;
    Best statementsTime;
    Best exportTime;
    int pending = 0;
    XTextFile file("", '\t', "", "");
    const XFileSpec finished((folder / "Update 20100101000000.TDU").string().c_str());
    const int exportRounds = 3 * rounds;
    for (int round = 0; round < exportRounds; ++round) {
        updateTime.Take(Seconds([&] {
            Exec(raw, "BEGIN");
            RunPrepared(raw,
                        "UPDATE DAILY_ATT SET oldcode = newcode, oldreason = reason WHERE stdkey = ?1 AND "
                        "attdate = ?2 AND timeframe = ?3 AND header = ?4",
                        changed, [](int i, Record& record) -> std::vector<const char*> {
                            MakeRecord(i * 10 + 9, record);  // rowid 10 * (i + 1) is row 10 * i + 9
                            return {record.student, record.iso, "AM", "AttTimeFrameRef"};
                        });
            Exec(raw, "COMMIT");
        }));
        Exec(raw, kUnsendChanged);

        statementsTime.Take(Seconds([&] { RunExportStatements(raw, changed); }));
        Exec(raw, kUnsendChanged);

        std::filesystem::remove(finished.path);
        exportTime.Take(Seconds([&] {
            file.Open(finished, XFile::kModeReplace, false);
            Attendance::SentMarks marks;
            marks.Begin(cache);
            NoTables host(file);
            Attendance::ExportTarget target{cache, file, "dd/mm/yyyy", daily, marks, false};
            Attendance::ExportTable(host, Attendance::kDailyAttendance, target);
            marks.Publish(file);
        }));
        pending = CountPending(cache);
        if (round + 1 < exportRounds) {
            cache.Execute(kUnsendChanged);
        }
    }
    sqlite3_close(raw);
    cache.Close();

    const double fillRate = kRows / fillTime.seconds;
    const double insertRate = kRows / insertTime.seconds;
    const double exportRate = changed / exportTime.seconds;
    const double updateRate = changed / updateTime.seconds;
    const double statementsRate = changed / statementsTime.seconds;
    std::printf("rows: %d, changed: %d, still pending after the export: %d, update file: %.1f MB, best of %d and %d "
                "rounds\n",
                kRows, changed, pending, static_cast<double>(std::filesystem::file_size(finished.path)) / 1e6, rounds,
                exportRounds);
    std::printf("fill:   %10.0f rows/s   SQLite prepared INSERT: %10.0f rows/s   ratio %.2f\n", fillRate, insertRate,
                fillRate / insertRate);
    std::printf("export: %10.0f rows/s   SQLite prepared UPDATE: %10.0f rows/s   ratio %.2f\n", exportRate,
                updateRate, exportRate / updateRate);
    std::printf("        (SQLite running the export's own SELECT and marking UPDATE: %.0f rows/s, ratio %.2f)\n",
                statementsRate, exportRate / statementsRate);
    daily.DeleteAll<XString>();
    std::filesystem::remove_all(folder);
    return 0;
}
