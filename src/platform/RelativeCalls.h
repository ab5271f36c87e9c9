#pragma once
// Private to src/platform: the entry calls that Files.h makes on paths and
// HeldFolder makes relative to a folder's descriptor, written once. Where a
// path reaches the system (below a folder this process holds locked, through
// its descriptor) is LockedFolders.h's. Each call returns 0 or the errno of
// the failing system call.

#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/Files.h"

namespace platform {

// An entry as the *at calls take it: a folder's descriptor (AT_FDCWD for
// a path) and the name from there.
struct PathAt {
    int folder;
    std::string name;
};

EntryKind KindOfMode(mode_t mode);

// What the entry stands for, the entry itself (a link is a kLink).
int EntryKindAt(const PathAt& entry, EntryKind& kind);

// OpenFile's refusal of the entry, or 0 for a regular file or nothing.
int RefusedEntryAt(const PathAt& entry);

// OpenFile on the entry.
int OpenFileAt(const PathAt& entry, bool read, bool write, OpenCreation creation, FileDescriptor& out);

// Renames from to to, never replacing: EEXIST when anything stands at to.
int RenameNoReplaceAt(const PathAt& from, const PathAt& to);

// The entries of the folder whose names match pattern, as ListFolder gives
// them.
int ListFolderAt(const PathAt& folder, const std::string& pattern, std::vector<FolderEntry>& out);

// Makes the entries of the folder open at fd durable, as SyncFolder does.
int SyncOpenFolder(int fd);

}  // namespace platform
