#include "platform/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PartialFiles.h"
#include "platform/LockedFolders.h"
#include "platform/RelativeCalls.h"

namespace platform {

namespace {

// flock without waiting: 0, kErrorLockHeld or the errno.
int LockNow(int fd)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? kErrorLockHeld : errno;
        }
    }
    return 0;
}

// Opens the folder as the user names it now. One this process may write
// but not read is held all the same.
int OpenFolder(const std::string& path, FileDescriptor& folder)
{
    folder.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen() && errno == EACCES) {
        folder.Reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return folder.IsOpen() ? 0 : errno;
}

// Opens the lock file standing at its name. One this process may only
// read will do: flock needs no write access, so a lock file another user
// left does not block.
int OpenLockFile(const PathAt& lock, FileDescriptor& file)
{
    int error = OpenFileAt(lock, true, true, OpenCreation::kOpenExisting, file);
    if (error == EACCES) {
        error = OpenFileAt(lock, true, false, OpenCreation::kOpenExisting, file);
    }
    return error;
}

// For a file system that can neither rename without replacing nor link
// (some FUSE file systems): the file is made at its name and locked there.
// One that cannot be locked stays, since another process may hold it by now.
int CreateLockedAtTheName(const PathAt& lock, FileDescriptor& file, LockStep& failed)
{
    failed = LockStep::kCreate;
    int error = OpenFileAt(lock, true, true, OpenCreation::kCreateNew, file);
    if (error == 0) {
        failed = LockStep::kLock;
        error = LockNow(file.Get());
    }
    return error;
}

// Makes the missing lock file already locked: it is made under a partial
// name of this process and takes its name only once locked, so a lock the
// file system refuses leaves no file that another process might hold, and
// none is ever removed. A process that ends in between leaves the partial
// name to the next run's sweep of partial files. EEXIST: another process
// gave a file the name first, or swept the partial one away.
int CreateLockedFile(const PathAt& lock, FileDescriptor& file, LockStep& failed)
{
    const PathAt own{lock.folder, lock.name + "." + std::to_string(getpid()) + kPartialSuffix};
    failed = LockStep::kCreate;
    int error = OpenFileAt(own, true, true, OpenCreation::kCreateAlways, file);
    if (error == 0) {
        failed = LockStep::kLock;
        error = LockNow(file.Get());
    }
    int naming = 0;
    if (error == 0) {
        failed = LockStep::kCreate;
        error = naming = RenameNoReplaceAt(own, lock);
    }
    if (error == 0) {
        return 0;
    }
    file.Reset();
    unlinkat(own.folder, own.name.c_str(), 0);
    if (naming == EPERM || naming == EOPNOTSUPP) {
        return CreateLockedAtTheName(lock, file, failed);
    }
    return naming == ENOENT ? EEXIST : error;
}

}  // namespace

int FolderLock::TryLock(const std::string& path, LockStep* failed)
{
    LockStep step = LockStep::kOpen;
    if (failed == nullptr) {
        failed = &step;
    }
    if (IsHeld()) {
        return 0;
    }
    const std::string folderPath = FolderOf(path);
    const std::string::size_type slash = path.rfind('/');
    // The folder is opened once, and everything after goes through it: a
    // folder swapped for a link later leaves the run in the one it locked.
    FileDescriptor folder;
    *failed = LockStep::kOpen;
    int error = OpenFolder(folderPath, folder);
    if (error != 0) {
        return error;
    }
    const PathAt lock{folder.Get(), slash == std::string::npos ? path : path.substr(slash + 1)};
    for (;;) {
        FileDescriptor file;
        *failed = LockStep::kOpen;
        error = OpenLockFile(lock, file);
        if (error == 0) {
            *failed = LockStep::kLock;
            error = LockNow(file.Get());
        } else if (error == ENOENT) {
            error = CreateLockedFile(lock, file, *failed);
            if (error == EEXIST) {
                continue;
            }
        }
        if (error != 0) {
            return error;
        }
        // The holder before us removes the file before releasing it: a lock
        // on a file that no longer has the name locks nothing.
        struct stat held {};
        struct stat named {};
        if (fstat(file.Get(), &held) != 0) {
            return errno;
        }
        if (fstatat(lock.folder, lock.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            file_.Reset(file.Release());
            folder_.Reset(folder.Release());
            name_ = lock.name;
            AddLockedFolder(folderPath, folder_.Get());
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
    unlinkat(folder_.Get(), name_.c_str(), 0);
    file_.Reset();
    RemoveLockedFolder(folder_.Get());
    folder_.Reset();
    name_.clear();
}

}  // namespace platform
