#pragma once
// What the fault tests start from, an earlier run of the sample, and what
// they read back from a run: the status file, the sent marks of the cache,
// the bytes of the import set and of the update files (to show that a
// failed run left them), and a check that the program ended by itself (no
// signal, no sanitizer report). The update files' lines:
// engine/support/RunFolder.h.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/SampleRun.h"
#include "support/Process.h"
#include "support/TestSupport.h"

// A sample database of the driver, new layout, with its first day's run
// kept aside (in kept / "out") and then changed for the next day, and the
// clean run of the next day in a copy of that folder: the earlier state a
// fault test starts from, and what it must end like.
struct EarlierRun {
    std::unique_ptr<EngineOnSample> sample;
    ScopedTempDir kept;
    std::unique_ptr<SampleRun> next;
};

// The driver's earlier run, made once per process on the first case that
// needs it and shared by every fault test after it: a case leaves its
// sample and folders as it found them. Null when the driver's database
// cannot be made (the test is then skipped or failed).
EarlierRun* SharedEarlierRun(TestDriver driver);

// BridgeStatus.tmp of the folder, "" when there is none.
std::string StatusOf(const std::string& folder);

// The rows of the folder's cache marked as sent (oldcode set), over both
// cached tables: table, student, date and key -> the code marked. Empty when
// there is no cache or no table.
std::map<std::string, std::string> SentCodes(const std::string& folder);

// The update files of the folder, byte for byte, by name.
std::map<std::string, std::string> UpdateFileBytes(const std::string& folder);

// The files of a run's import set, byte for byte, by name: every file of the
// folder but the status files, the logs and the update files.
std::map<std::string, std::string> ImportSetBytes(const std::string& folder);

// Runs the sample's next day with one receive on a socket failing with
// EIO: the first after the program sent each of the texts in turn.
ProgramResult RunWithSocketFault(SampleRun& run, const std::vector<std::string>& texts);

// One array allocation of the program failing with std::bad_alloc, as out
// of memory (tests/support/allocfault.cpp; the record sets' row buffers are
// the program's array allocations): the first after it sent a statement
// holding `after`, or else the `at`th. `count`, when given, names a file
// that receives how many the program asked for.
struct AllocationFault {
    std::string after;
    int at = 0;
    std::string count;
};
ProgramResult RunWithAllocationFault(SampleRun& run, const AllocationFault& fault);

// The program ended by itself with the exit code, and no sanitizer spoke.
void ExpectCleanExit(const ProgramResult& result, int exitCode);
