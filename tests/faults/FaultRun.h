#pragma once
// What the fault tests read back from a run: the status file, the sent
// marks of the cache, and a check that the program ended by itself (no
// signal, no sanitizer report). The update files: engine/support/RunFolder.h.

#include <map>
#include <string>

#include "support/Process.h"

// BridgeStatus.tmp of the folder, "" when there is none.
std::string StatusOf(const std::string& folder);

// The rows of the folder's cache marked as sent (oldcode set), over both
// cached tables: table, student, date and key -> the code marked. Empty when
// there is no cache or no table.
std::map<std::string, std::string> SentCodes(const std::string& folder);

// The program ended by itself with the exit code, and no sanitizer spoke.
void ExpectCleanExit(const ProgramResult& result, int exitCode);
