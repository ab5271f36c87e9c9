#pragma once
// Private to src/platform: the folders this process holds locked
// (FolderLock), through which every path below them reaches the system, so
// a run acts in the folder it locked whatever stands at its name later. The
// process works with its files from one thread.

#include <string>
#include <vector>

#include "platform/RelativeCalls.h"

namespace platform {

class FolderLock;

// A folder a FolderLock of this process holds, at path (no trailing '/'),
// by its descriptor; the lock is borrowed.
struct LockedFolder {
    std::string path;
    int fd;
    FolderLock* lock;
};

// Where path reaches the system. Below a folder that a FolderLock of this
// process holds (or the folder itself, as "."), relative to the descriptor
// the lock opened it with: the folder that was locked, wherever it is by
// then, also once a link stands at its name. Elsewhere the path as given.
PathAt Reached(const std::string& path);

// A FolderLock's folder, at path (no trailing '/'), held by fd until
// RemoveLockedFolder(fd); fd stays the lock's.
void AddLockedFolder(const std::string& path, int fd, FolderLock& lock);
void RemoveLockedFolder(int fd);
// The folders held now, in the order they were locked.
const std::vector<LockedFolder>& LockedFolderList();

}  // namespace platform
