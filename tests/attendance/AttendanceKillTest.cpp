// Lose nothing: the export of changed attendance is killed at every step it
// takes (each record line, flush, mark, section end, the sync, the rename and
// the commit), then run again to the end. After the kill and after the rerun
// every changed row is in a complete update file or still pending, the cache
// is sound, and no file under the final name is incomplete.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AttendanceJob.h"
#include "support/Process.h"
#include "attendance/AttendanceCache.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

int stepsTaken = 0;
int killAtStep = 0;

void KillAtStep(const char*)
{
    if (++stepsTaken == killAtStep) {
        KillSelf();
    }
}

class NullLog : public Attendance::LogSink {
public:
    void Log(int, const XString&, const XString&) override {}
};

// Rows of both tables: changed ones in every group, some sent already, one
// blanked since it was sent, one never filled.
const char kSeed[] =
    "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) VALUES "
    "('1', '2010-09-06', '', '', NULL, 'A'), ('2', '2010-09-06', 'AM', 'AttTimeFrameRef', 'A', 'T'), "
    "('3', '2010-09-07', 'AM', 'AttTimeFrameRef', 'A', 'A'), ('4', '2010-09-07', '', '', 'A', ''), "
    "('5', '2010-09-08', '1', 'AttTimeSlot', NULL, 'A'), ('6', '2010-09-08', '2', 'AttTimeSlot', 'T', 'A'), "
    "('7', '2010-09-09', '', '', NULL, NULL), ('8', '2010-09-09', 'PM', 'AttTimeFrameRef', NULL, 'E');"
    "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, oldcode, newcode) VALUES "
    "('1', '2010-09-06', '1', 'AttPerRef', NULL, 'A'), ('1', '2010-09-06', '2', 'AttPerRef', NULL, 'A'), "
    "('2', '2010-09-07', '3', '', 'T', 'A'), ('3', '2010-09-07', '4', 'AttPerRef', 'A', 'A'), "
    "('4', '2010-09-08', '5', 'AttPerRef', 'A', '');";

// A cached row as the host receives it: table, section header, student,
// date as written, key and code.
std::string SentForm(const std::string& table, const std::string& header, const std::string& student,
                     const std::string& date, const std::string& key, const std::string& code)
{
    return table + "|" + header + "|" + student + "|" + date + "|" + key + "|" + code;
}

struct CacheRow {
    std::string sent;  // SentForm of the row
    bool pending;      // changed and not marked
};

std::vector<CacheRow> CacheRows(const std::string& cache)
{
    std::vector<CacheRow> rows;
    for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
        const std::string key = std::string(table) == "DAILY_ATT" ? "timeframe" : "perkey";
        const std::string fallback = std::string(table) == "DAILY_ATT" ? "AttTimeFrameRef" : "AttPerRef";
        const std::string sql =
            "SELECT '" + std::string(table) + "' || '|' || (CASE header WHEN '' THEN '" + fallback +
            "' ELSE header END) || '|' || stdkey || '|' || substr(attdate, 9, 2) || '/' || substr(attdate, 6, 2) || "
            "'/' || substr(attdate, 1, 4) || '|' || " + key +
            " || '|' || newcode || '|' || (oldcode IS NULL OR oldcode <> newcode) FROM " + table +
            " WHERE newcode IS NOT NULL";
        for (const std::string& line : QueryRows(cache, sql)) {
            rows.push_back({line.substr(0, line.size() - 2), line.back() == '1'});
        }
    }
    return rows;
}

// The records of a complete update file in SentForm; false when the file is
// not complete.
bool ReadUpdateFile(const std::string& path, std::set<std::string>& sent)
{
    const std::string bytes = ReadFileBytes(path);
    const size_t timing = bytes.find("//  Timing \r\n");
    if (bytes.size() < 4 || bytes.find("// Import Files and Headers\r\n") == std::string::npos ||
        timing == std::string::npos || bytes.find("//  Difference: ", timing) == std::string::npos ||
        bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") != 0) {
        return false;
    }
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    std::string table;
    std::string header;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "// Cached Daily Attendance" || lines[i] == "// Cached Period Attendance") {
            table = lines[i] == "// Cached Daily Attendance" ? "DAILY_ATT" : "PERIOD_ATT";
            const std::string& columns = lines[++i];
            const size_t first = columns.find('\t', columns.find('\t') + 1) + 1;
            header = columns.substr(first, columns.find('\t', first) - first);
            continue;
        }
        if (table.empty() || lines[i] == "*") {
            table.clear();
            continue;
        }
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t tab = lines[i].find('\t', start);
            fields.push_back(lines[i].substr(start, tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        if (fields.size() == 10) {
            sent.insert(SentForm(table, header, fields[0], fields[1], fields[2], fields[3]));
        }
    }
    return true;
}

// One output folder with its seeded cache and the folder into which the
// host takes the update files it has read.
class OutputFolder {
public:
    explicit OutputFolder(const std::string& path) : folder(path), cache(path + "Attendance/Attendance.db"), host(path + "host")
    {
        fs::create_directories(host);
        AttendanceJob job(folder);
        job.SetAttendanceDatabase(folder.c_str());
        NullLog log;
        Attendance::Cache tables(job.attendanceDb_, log);
        Attendance::CreateTable(tables, "DAILY_ATT");
        Attendance::CreateTable(tables, "PERIOD_ATT");
        job.attendanceDb_.Execute(kSeed);
    }

    // One run's export, to the end unless the step hook stops it.
    void Export()
    {
        AttendanceJob job(folder);
        job.attendanceHeaderNames_.Add(new XString("AttTimeSlot"));
        job.SetAttendanceDatabase(folder.c_str());
        job.StartUpdateFile();
        job.ExportAllCachedAttendance();
        job.FinishUpdate();
    }

    // What the host can read: the update files in the folder and those it
    // took. Every file under the final name must be complete.
    std::set<std::string> Sent() const
    {
        std::set<std::string> sent;
        for (const std::string& place : {folder, host}) {
            for (const auto& entry : fs::directory_iterator(place)) {
                if (IsUpdateFile(entry.path())) {
                    EXPECT_TRUE(ReadUpdateFile(entry.path().string(), sent)) << entry.path() << " is incomplete";
                }
            }
        }
        return sent;
    }

    // The host takes the update files away, so the next run's name is free.
    void HostTakesUpdateFiles()
    {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (IsUpdateFile(entry.path())) {
                fs::rename(entry.path(), fs::path(host) / (std::to_string(taken++) + entry.path().filename().string()));
            }
        }
    }

    static bool IsUpdateFile(const fs::path& path) { return path.extension() == ".TDU"; }

    std::string folder;
    std::string cache;
    std::string host;
    int taken = 0;
};

// Every marked row that was changed is in a complete update file; the cache
// is sound.
void ExpectNothingLost(const OutputFolder& run, const std::vector<std::string>& changed, const std::string& when)
{
    EXPECT_EQ((std::vector<std::string>{"ok"}), QueryRows(run.cache, "PRAGMA integrity_check")) << when;
    const std::set<std::string> sent = run.Sent();
    for (const CacheRow& row : CacheRows(run.cache)) {
        const bool wasChanged = std::find(changed.begin(), changed.end(), row.sent) != changed.end();
        if (wasChanged && !row.pending) {
            EXPECT_EQ(1u, sent.count(row.sent)) << row.sent << " is marked but in no update file " << when;
        }
    }
}

TEST(AttendanceKill, NoStepOfTheExportLosesAChangedRow)
{
    ScopedTempDir dir;
    std::vector<std::string> changed;
    for (const CacheRow& row : CacheRows(OutputFolder(dir / "seed/").cache)) {
        if (row.pending) {
            changed.push_back(row.sent);
        }
    }
    ASSERT_EQ(10u, changed.size());

    bool finished = false;
    int step = 1;
    for (; !finished && !::testing::Test::HasFailure(); ++step) {
        OutputFolder run(dir / ("step" + std::to_string(step) + "/"));
        stepsTaken = 0;
        killAtStep = step;
        const ChildResult child = RunInChild([&run] {
            Attendance::exportStepHook = KillAtStep;
            run.Export();
        });
        ASSERT_TRUE(child.killed || child.exitCode == 0) << "step " << step << " exit " << child.exitCode;
        finished = !child.killed;
        ExpectNothingLost(run, changed, "after a kill at step " + std::to_string(step));

        run.HostTakesUpdateFiles();
        run.Export();
        const std::string rerun = "after the rerun of step " + std::to_string(step);
        ExpectNothingLost(run, changed, rerun);
        const std::set<std::string> sent = run.Sent();
        for (const std::string& row : changed) {
            EXPECT_EQ(1u, sent.count(row)) << row << " never reached the host " << rerun;
        }
        for (const CacheRow& row : CacheRows(run.cache)) {
            EXPECT_FALSE(row.pending) << row.sent << " still pending " << rerun;
        }
        for (const auto& entry : fs::directory_iterator(run.folder)) {
            EXPECT_NE(".partial", entry.path().extension().string()) << entry.path() << " left " << rerun;
        }
        fs::remove_all(run.folder);
    }
    ::testing::Test::RecordProperty("KillPoints", step - 2);
}

}  // namespace
