#include "platform/FolderLock.h"

#include <cerrno>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens the lock file at path, creating it when missing (created then
// tells so). One this process may only read will do: flock needs no write
// access, so a lock file another user left does not block.
int OpenLockFile(const std::string& path, FileDescriptor& file, bool& created)
{
    created = false;
    int error = OpenFile(path, true, true, OpenCreation::kOpenExisting, file);
    if (error == ENOENT) {
        error = OpenFile(path, true, true, OpenCreation::kCreateNew, file);
        created = error == 0;
    }
    if (error == EACCES) {
        error = OpenFile(path, true, false, OpenCreation::kOpenExisting, file);
    }
    return error;
}

}  // namespace

int FolderLock::TryLock(const std::string& path)
{
    if (IsHeld()) {
        return 0;
    }
    for (;;) {
        FileDescriptor file;
        bool created = false;
        int error = OpenLockFile(path, file, created);
        if (error == EEXIST) {
            // Made by another process between the two opens.
            continue;
        }
        if (error != 0) {
            return error;
        }
        while (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) {
                error = errno == EWOULDBLOCK ? kErrorLockHeld : errno;
                // A lock that cannot be taken leaves the folder as it was.
                if (created && error != kErrorLockHeld) {
                    unlink(path.c_str());
                }
                return error;
            }
        }
        // The holder before us removes the file before releasing it: a lock
        // on a file that no longer has the name locks nothing.
        struct stat held {};
        struct stat named {};
        if (fstat(file.Get(), &held) != 0) {
            return errno;
        }
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            file_.Reset(file.Release());
            path_ = path;
            return 0;
        }
    }
}

void FolderLock::Unlock()
{
    if (!IsHeld()) {
        return;
    }
    // Removed while still held, so no one can take the lock on it after us.
    unlink(path_.c_str());
    file_.Reset();
    path_.clear();
}

}  // namespace platform
