#pragma once
// The update files of an output folder as a run finds them: which there are,
// and whether one carries attendance rows, the evidence that the host holds
// attendance from the folder. Paths are Windows-1252; a failure to list
// answers an errno, a failure to read throws.

#include <vector>

#include "platform/Files.h"
#include "utility/XFile.h"

namespace Attendance {
struct CachedTable;
}

// The update files of the folder ("*.tdu", in any letter case); a folder of
// such a name is none. 0, or the errno of the listing.
int ListUpdateFiles(const XFileSpec& folder, std::vector<platform::FolderEntry>& files);

// True when some update file of the folder carries a row of the cached
// table: a line after the header of one of its sections (the header follows
// the line of the table's title) other than the section's end. An update
// file without sections (a run without attendance) or with empty ones
// carries none.
// Throws XException, naming the folder or the file and the system's reason,
// when the folder cannot be listed or a file cannot be read: what the host
// holds cannot be told then.
bool UpdateFilesCarryRows(const XFileSpec& folder, const Attendance::CachedTable& table);
