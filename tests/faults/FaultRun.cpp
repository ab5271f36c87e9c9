/*
 * Sets up and runs the sample engine under injected faults, then reads back what a run left
 * behind. SharedEarlierRun keeps a copy of the first day's output, which a test copies into a run
 * of its own before repeating the next day. The two RunWith functions hand their fault to a
 * preloaded library through environment variables that last for that one run. The folder readers
 * return maps, so that a test can compare the state before and after.
 */
#include "faults/FaultRun.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "support/TestSupport.h"
#include "utility/Sqlite.h"
#include "utility/XException.h"

#ifndef KORVADEL_SOCKET_FAULT_LIBRARY
#error "KORVADEL_SOCKET_FAULT_LIBRARY must name the socket fault library"
#endif
#ifndef KORVADEL_ALLOC_FAULT_LIBRARY
#error "KORVADEL_ALLOC_FAULT_LIBRARY must name the allocation fault library"
#endif

namespace fs = std::filesystem;

namespace {

std::map<TestDriver, std::unique_ptr<EarlierRun>>& EarlierRuns()
{
    static std::map<TestDriver, std::unique_ptr<EarlierRun>> earlier;
    return earlier;
}

// The databases go with the tests, while the drivers can still drop them.
class DropEarlierRuns : public ::testing::Environment {
public:
    void TearDown() override { EarlierRuns().clear(); }
};

// Initialized before main, which registers the environment in time; GoogleTest then owns and
// deletes the object.
const bool kDropEarlierRunsAtEnd = (::testing::AddGlobalTestEnvironment(new DropEarlierRuns), true);

}  // namespace

EarlierRun* SharedEarlierRun(TestDriver driver)
{
    // Indexing inserts a null slot for a new driver. It stays null when no engine can be made, so
    // a later call tries again.
    std::unique_ptr<EarlierRun>& earlier = EarlierRuns()[driver];
    if (earlier) {
        return earlier.get();
    }
    auto made = std::make_unique<EarlierRun>();
    made->sample = MakeEngine({driver, SampleLayout::kNew});
    if (!made->sample) {
        return nullptr;
    }
    made->next = std::make_unique<SampleRun>(*made->sample);
    EXPECT_EQ(0, made->next->Run().exitCode);
    // The copy must come before the second run, which writes into the same folder.
    fs::copy(made->next->Folder(), made->kept / "out", fs::copy_options::recursive);
    ChangeForTheNextDay(*made->sample);
    EXPECT_EQ(0, made->next->Run(kSampleNextDay).exitCode);
    earlier = std::move(made);
    return earlier.get();
}

std::string StatusOf(const std::string& folder)
{
    const std::string path = folder + "/BridgeStatus.tmp";
    return fs::exists(path) ? ReadFileBytes(path) : std::string();
}

std::map<std::string, std::string> SentCodes(const std::string& folder)
{
    std::map<std::string, std::string> codes;
    const std::string path = folder + "/Attendance/Attendance.db";
    // A file of zero bytes counts as no cache.
    if (!fs::exists(path) || fs::file_size(path) == 0) {
        return codes;
    }
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), path.c_str());
    for (const auto& [table, key] : {std::pair<const char*, const char*>{"DAILY_ATT", "timeframe"},
                                     {"PERIOD_ATT", "perkey"}}) {
        // Caught per table, so that one missing table does not hide the rows of the other.
        try {
            sqlite::Query query(cache);
            // The table's name opens the key, so a daily and a period row of one student and date
            // stay apart.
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

namespace {

// The next day's run with the library preloaded; the caller sets what the
// library reads from the environment.
ProgramResult RunPreloaded(SampleRun& run, const char* library)
{
    // Appending keeps options the caller has set, such as the sweep's allocator_may_return_null=1.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes before the sanitizer's runtime.
    const ScopedEnv order("ASAN_OPTIONS",
                          std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0");
    // The dynamic linker reads this at program start, so it affects the program run below and not
    // this process.
    const ScopedEnv preload("LD_PRELOAD", library);
    return run.Run(kSampleNextDay);
}

}  // namespace

ProgramResult RunWithSocketFault(SampleRun& run, const std::vector<std::string>& texts)
{
    std::string lines;
    for (const std::string& text : texts) {
        lines += text + "\n";
    }
    const ScopedEnv fault("KORVADEL_SOCKET_FAULT", lines);
    return RunPreloaded(run, KORVADEL_SOCKET_FAULT_LIBRARY);
}

ProgramResult RunWithAllocationFault(SampleRun& run, const AllocationFault& fault)
{
    const ScopedEnv after("KORVADEL_ALLOC_FAULT_AFTER", fault.after);
    // Points count from 1; the sweep passes 0 with an empty text for a clean run that only records
    // the count.
    const ScopedEnv at("KORVADEL_ALLOC_FAULT_AT", std::to_string(fault.at));
    const ScopedEnv count("KORVADEL_ALLOC_COUNT", fault.count);
    return RunPreloaded(run, KORVADEL_ALLOC_FAULT_LIBRARY);
}

void ExpectCleanExit(const ProgramResult& result, int exitCode)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(exitCode, result.exitCode) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    // UBSan by default reports and carries on, so the exit code alone would not show it.
    EXPECT_EQ(std::string::npos, result.err.find("runtime error:")) << result.err;
}

std::map<std::string, std::string> UpdateFileBytes(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : UpdateFileNames(folder)) {
        files[name] = ReadFileBytes(folder + "/" + name);
    }
    return files;
}

std::map<std::string, std::string> ImportSetBytes(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Status files and logs change even in a failed run. The rfind at 0 tests for a prefix:
        // "Update 1" is left out, "My Update 1" is kept.
        const bool outside = name == "BridgeStatus.tmp" || name == "finished.tmp" ||
                             entry.path().extension() == ".log" || name.rfind("Update ", 0) == 0;
        if (entry.is_regular_file() && !outside) {
            files[name] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}
