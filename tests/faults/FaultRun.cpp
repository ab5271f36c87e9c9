#include "faults/FaultRun.h"

#include <filesystem>
#include <utility>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/Sqlite.h"
#include "utility/XException.h"

namespace fs = std::filesystem;

std::string StatusOf(const std::string& folder)
{
    const std::string path = folder + "/BridgeStatus.tmp";
    return fs::exists(path) ? ReadFileBytes(path) : std::string();
}

std::map<std::string, std::string> SentCodes(const std::string& folder)
{
    std::map<std::string, std::string> codes;
    const std::string path = folder + "/Attendance/Attendance.db";
    if (!fs::exists(path) || fs::file_size(path) == 0) {
        return codes;
    }
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), path.c_str());
    for (const auto& [table, key] : {std::pair<const char*, const char*>{"DAILY_ATT", "timeframe"},
                                     {"PERIOD_ATT", "perkey"}}) {
        try {
            sqlite::Query query(cache);
            query.Prepare("SELECT '%s' || char(9) || stdkey || char(9) || attdate || char(9) || %s, oldcode FROM %s "
                          "WHERE oldcode IS NOT NULL",
                          table, key, table);
            while (query.Step()) {
                codes[query.StringColumn(0)] = query.StringColumn(1);
            }
        } catch (const XException&) {
            // The table was never created.
        }
    }
    return codes;
}

void ExpectCleanExit(const ProgramResult& result, int exitCode)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(exitCode, result.exitCode) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error:")) << result.err;
}
