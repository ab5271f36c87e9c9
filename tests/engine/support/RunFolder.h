#pragma once
// What whole-run tests read back from an output folder: the update files
// in name order and their lines, whether each is complete, the code the
// host ends up with per row, the marks of the cache, and what a finished
// run must have left (no partial file, no lock, a sound cache).

#include <map>
#include <set>
#include <string>
#include <vector>

// The names of the update files ("Update *.TDU"), in name order.
std::vector<std::string> UpdateFileNames(const std::string& folder);

// The data lines of one update file in order, each after the title of its
// section ("// Cached ... | line").
std::vector<std::string> UpdateFileRows(const std::string& path);

// The data lines of every published update file in the folder, as
// UpdateFileRows gives them.
std::set<std::string> UpdateLines(const std::string& folder);

// True when an update file's bytes end with its timing block.
bool IsCompleteUpdateFile(const std::string& bytes);

// The attendance a host holds after it applied every update file of the
// folder in name order: the section, student, date and key of a row
// ("// Cached ... | 1003\t13/03/2026\t") -> the rest of its last line
// (code, reason, ...). A line with an empty code removes its row.
std::map<std::string, std::string> HostAttendance(const std::string& folder);

// Student, date and key of a row of one section ("1003\t13/03/2026\t") ->
// the code the host holds for it.
std::map<std::string, std::string> LatestCodes(const std::string& folder, const std::string& section);

// The rows of a cached table marked as sent, in the form LatestCodes uses
// (key fields joined by TABs) -> the code marked.
std::map<std::string, std::string> MarkedCodes(const std::string& folder, const std::string& table);

// Every row the cache marks as sent, daily and period, is what the host
// holds after the folder's update files (a code marked empty: no row).
void ExpectMarksPublished(const std::string& folder);

// What every run that ended by itself leaves: no partial file (a fresh
// cache is one), no lock file, no publication journal, none of the files
// SQLite keeps beside the cache (rollback journal, WAL log and index) nor
// its temporary files, and a cache, if there is one, that passes its
// integrity check.
void ExpectCleanFolder(const std::string& folder);
