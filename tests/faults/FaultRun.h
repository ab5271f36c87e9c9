#pragma once
// What the fault tests read back from a run: the status file, the update
// files left under their final names, the sent marks of the cache, and a
// check that the program ended by itself (no signal, no sanitizer report).

#include <string>
#include <vector>

#include "support/Process.h"

// BridgeStatus.tmp of the folder, "" when there is none.
std::string StatusOf(const std::string& folder);

// The names of the update files under their final names ("Update *.TDU").
std::vector<std::string> FinishedUpdateFiles(const std::string& folder);

// Rows of the folder's cache marked as sent (oldcode set), over both cached
// tables; 0 when there is no cache or no table.
int SentMarks(const std::string& folder);

// The program ended by itself with the exit code, and no sanitizer spoke.
void ExpectCleanExit(const ProgramResult& result, int exitCode);
