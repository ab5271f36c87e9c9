/*
 * Reads an output folder back and works out what a host would hold after applying it, so that
 * tests can compare this with the marks in the attendance cache. UpdateFileNames picks the files,
 * UpdateFileRows turns each into rows titled by their section, and HostAttendance replays those
 * rows into a map that LatestCodes narrows to one section. ExpectMarksPublished sets the result
 * against MarkedCodes, which queries the cache database itself. Both sides build the same
 * TAB-joined key, so a change to its form has to be made on both.
 */
#include "engine/support/RunFolder.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TestSupport.h"
#include "utility/Sqlite.h"

namespace fs = std::filesystem;

namespace {

// Drops the CR that a CRLF file leaves at the end of each line, so that comparisons such as the
// one with "*" meet the bare text.
std::vector<std::string> LinesOf(const std::string& path)
{
    std::vector<std::string> lines = Lines(ReadFileBytes(path));
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return lines;
}

}  // namespace

std::vector<std::string> UpdateFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Update ", 0) == 0 && entry.path().extension() == ".TDU") {
            names.push_back(name);
        }
    }
    // A directory is listed in no fixed order, and HostAttendance needs one: a later file
    // overrides an earlier one.
    std::sort(names.begin(), names.end());
    return names;
}

// The variable section is empty outside a section. A line starting with "// Cached " opens one, or
// switches to it, and a lone "*" closes it. Lines between are kept with the title in front, except
// those starting with AttStdRef, so equal lines of two sections stay distinct.
std::vector<std::string> UpdateFileRows(const std::string& path)
{
    std::vector<std::string> rows;
    std::string section;
    for (const std::string& line : LinesOf(path)) {
        if (line.rfind("// Cached ", 0) == 0) {
            section = line;
        } else if (!section.empty() && line == "*") {
            section.clear();
        } else if (!section.empty() && line.rfind("AttStdRef", 0) != 0) {
            rows.push_back(section + " | " + line);
        }
    }
    return rows;
}

// Being a set, the result holds a row once even when several files repeat it, and it loses the
// order of the files.
std::set<std::string> UpdateLines(const std::string& folder)
{
    std::set<std::string> lines;
    for (const std::string& name : UpdateFileNames(folder)) {
        for (const std::string& row : UpdateFileRows(folder + "/" + name)) {
            lines.insert(row);
        }
    }
    return lines;
}

// Looks for the timing title, then a difference line after it, then an empty line at the very end.
// A file cut off right after the difference line fails the last test. The size check keeps the
// subtraction from wrapping on short input.
bool IsCompleteUpdateFile(const std::string& bytes)
{
    const std::string::size_type timing = bytes.find("//  Timing \r\n");
    return timing != std::string::npos && bytes.find("//  Difference: ", timing) != std::string::npos &&
           bytes.size() >= 4 && bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") == 0;
}

std::map<std::string, std::string> HostAttendance(const std::string& folder)
{
    std::map<std::string, std::string> held;
    for (const std::string& name : UpdateFileNames(folder)) {
        for (const std::string& row : UpdateFileRows(folder + "/" + name)) {
            // Student, date and key name the row; the code follows them.
            std::string::size_type end = row.find(" | ");
            // Starts at the separator and steps over three TABs. In "// Cached Period Attendance |
            // 1003\t13/03/2026\t2\tA\tx" it stops at the TAB after 2, so the key is all before it
            // and rest is "A\tx".
            for (int field = 0; field < 3 && end != std::string::npos; ++field) {
                end = row.find('\t', end + 1);
            }
            if (end == std::string::npos) {
                ADD_FAILURE() << "a line without a code in " << name << ": " << row;
                continue;
            }
            const std::string rest = row.substr(end + 1);
            // An empty code takes the row away, and a later line may bring it back. Erasing a row
            // that was not held does nothing.
            if (rest.empty() || rest[0] == '\t') {
                held.erase(row.substr(0, end));
            } else {
                held[row.substr(0, end)] = rest;
            }
        }
    }
    return held;
}

// Takes the section title without its slashes, such as "Cached Daily Attendance", and cuts it from
// the keys. The code ends at the first TAB of the rest, or is the whole rest when there is none.
std::map<std::string, std::string> LatestCodes(const std::string& folder, const std::string& section)
{
    const std::string prefix = "// " + section + " | ";
    std::map<std::string, std::string> codes;
    for (const auto& [row, rest] : HostAttendance(folder)) {
        if (row.rfind(prefix, 0) == 0) {
            codes[row.substr(prefix.size())] = rest.substr(0, rest.find('\t'));
        }
    }
    return codes;
}

// A row counts as marked when oldcode is set and equals newcode. The query builds the key in
// LatestCodes' form: stdkey 1003, attdate 2026-03-13 and key 2 give "1003\t13/03/2026\t2".
std::map<std::string, std::string> MarkedCodes(const std::string& folder, const std::string& table)
{
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), (folder + "/Attendance/Attendance.db").c_str());
    sqlite::Query query(cache);
    const char* key = table == "DAILY_ATT" ? "timeframe" : "perkey";
    // Dates as the update files write them (dd/mm/yyyy; a day the calendar
    // lacks as nothing).
    query.Prepare("SELECT stdkey || char(9) || CASE attdate WHEN '' THEN '' ELSE substr(attdate, 9, 2) || '/' || "
                  "substr(attdate, 6, 2) || '/' || substr(attdate, 1, 4) END || char(9) || %s, oldcode FROM %s "
                  "WHERE oldcode IS NOT NULL AND oldcode = newcode",
                  key, table.c_str());
    std::map<std::string, std::string> marked;
    while (query.Step()) {
        marked[query.StringColumn(0)] = query.StringColumn(1);
    }
    return marked;
}

// Checks one direction only: a row the host holds but the cache does not mark is not reported. A
// row missing at the host compares as an empty code, because HostAttendance drops rows sent with
// one.
void ExpectMarksPublished(const std::string& folder)
{
    for (const auto& [table, section] : {std::pair<const char*, const char*>{"DAILY_ATT", "Cached Daily Attendance"},
                                         {"PERIOD_ATT", "Cached Period Attendance"}}) {
        const std::map<std::string, std::string> held = LatestCodes(folder, section);
        for (const auto& [row, code] : MarkedCodes(folder, table)) {
            const auto found = held.find(row);
            EXPECT_EQ(code, found == held.end() ? std::string() : found->second)
                << section << " " << row << " is marked as sent with this code";
        }
    }
}

void ExpectCleanFolder(const std::string& folder)
{
    // The folder is walked before the cache is opened below, since SQLite can itself create files
    // beside a database it opens.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        EXPECT_NE(".partial", extension) << entry.path();
        EXPECT_NE(".lock", extension) << entry.path();
        EXPECT_NE(".journal", extension) << entry.path();
        for (const char* engineFile : {".db-journal", ".db-wal", ".db-shm"}) {
            EXPECT_NE(engineFile, extension) << entry.path();
        }
        // The cache's temporary files; a user's file of a like name is no leftover.
        static const std::regex kEngineTemporary("etilqs_[0-9a-f]{16}");
        EXPECT_FALSE(std::regex_match(entry.path().filename().string(), kEngineTemporary)) << entry.path();
    }
    const std::string path = folder + "/Attendance/Attendance.db";
    if (!fs::exists(path)) {
        return;
    }
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), path.c_str());
    sqlite::Query check(cache);
    check.Prepare("PRAGMA integrity_check");
    // Leaves the function on failure, so that no column is read without a row.
    ASSERT_TRUE(check.Step());
    EXPECT_EQ("ok", std::string(check.StringColumn(0)));
}
