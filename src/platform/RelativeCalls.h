#pragma once
// Private to src/platform: the entry calls that Files.h makes on paths and
// HeldFolder makes relative to a folder's descriptor, written once. folder
// is a folder's descriptor, or AT_FDCWD with a path for name. Each call
// returns 0 or the errno of the failing system call.

#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/Files.h"

namespace platform {

EntryKind KindOfMode(mode_t mode);

// What name stands for, the entry itself (a link is a kLink).
int EntryKindAt(int folder, const std::string& name, EntryKind& kind);

// Renames from to to, both in folder, never replacing: EEXIST when anything
// stands at to.
int RenameNoReplaceAt(int folder, const std::string& from, const std::string& to);

// The entries of the folder name (in folder) whose names match pattern, as
// ListFolder gives them.
int ListFolderAt(int folder, const std::string& name, const std::string& pattern, std::vector<FolderEntry>& out);

// Makes the entries of the folder open at fd durable, as SyncFolder does.
int SyncOpenFolder(int fd);

}  // namespace platform
