#include "faults/FaultRun.h"

#include <filesystem>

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

int SentMarks(const std::string& folder)
{
    const std::string path = folder + "/Attendance/Attendance.db";
    if (!fs::exists(path) || fs::file_size(path) == 0) {
        return 0;
    }
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), path.c_str());
    int marked = 0;
    for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
        try {
            sqlite::Query query(cache);
            query.Prepare("SELECT count(*) FROM %s WHERE oldcode IS NOT NULL", table);
            if (query.Step()) {
                marked += std::stoi(query.StringColumn(0));
            }
        } catch (const XException&) {
            // The table was never created.
        }
    }
    return marked;
}

void ExpectCleanExit(const ProgramResult& result, int exitCode)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(exitCode, result.exitCode) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error:")) << result.err;
}
