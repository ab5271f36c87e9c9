#include "platform/FolderLock.h"

#include <cerrno>
#include <vector>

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

// Locks the folder itself, so a newcomer waits even while the lock file is
// gone (removed by a script that clears stale locks) and never reaches the
// name. 0 also where the folder cannot be locked (a descriptor that may
// not read it, a network file system without locks): the lock file alone
// keeps newcomers out there, as Keep keeps it.
int LockFolder(int folder)
{
    const int error = LockNow(folder);
    return error == kErrorLockHeld ? error : 0;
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

// Whether the lock's name leads to the open file itself (device and inode);
// false when nothing stands there.
int NamesTheFile(const PathAt& lock, int fd, bool& named)
{
    struct stat held {};
    struct stat atTheName {};
    if (fstat(fd, &held) != 0) {
        return errno;
    }
    named = fstatat(lock.folder, lock.name.c_str(), &atTheName, AT_SYMLINK_NOFOLLOW) == 0 &&
            atTheName.st_dev == held.st_dev && atTheName.st_ino == held.st_ino;
    return 0;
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

// Takes the lock on the file at the lock's name in its folder, without
// waiting: the file that stands there, or a missing one made already
// locked. 0 only once the name still leads to the file locked: the holder
// before removes the file before it releases it, and a lock on a file that
// no longer has the name locks nothing.
int LockAtTheName(const PathAt& lock, FileDescriptor& file, LockStep& failed)
{
    for (;;) {
        failed = LockStep::kOpen;
        int error = OpenLockFile(lock, file);
        if (error == 0) {
            failed = LockStep::kLock;
            error = LockNow(file.Get());
        } else if (error == ENOENT) {
            error = CreateLockedFile(lock, file, failed);
            if (error == EEXIST) {
                continue;
            }
        }
        if (error != 0) {
            return error;
        }
        bool named = false;
        error = NamesTheFile(lock, file.Get(), named);
        if (error != 0 || named) {
            return error;
        }
    }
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
    *failed = LockStep::kLock;
    error = LockFolder(folder.Get());
    if (error != 0) {
        return error;
    }
    const PathAt lock{folder.Get(), slash == std::string::npos ? path : path.substr(slash + 1)};
    FileDescriptor file;
    error = LockAtTheName(lock, file, *failed);
    if (error != 0) {
        return error;
    }
    file_.Reset(file.Release());
    folder_.Reset(folder.Release());
    name_ = lock.name;
    AddLockedFolder(folderPath, folder_.Get(), *this);
    return 0;
}

int FolderLock::Keep()
{
    if (!IsHeld()) {
        return 0;
    }
    const PathAt lock{folder_.Get(), name_};
    bool named = false;
    int error = NamesTheFile(lock, file_.Get(), named);
    if (error == 0 && named) {
        return 0;
    }
    FileDescriptor file;
    LockStep failed = LockStep::kOpen;
    if (error == 0) {
        error = LockAtTheName(lock, file, failed);
    }
    if (error == 0) {
        // The file that lost its name goes with its lock: no one can reach it.
        file_.Reset(file.Release());
        return 0;
    }
    // Whatever stands at the name now is not this lock's to remove.
    Release();
    return error;
}

void FolderLock::Unlock()
{
    if (!IsHeld()) {
        return;
    }
    // Removed while still held, so no one can take the lock on it after us;
    // a file that took the name meanwhile is another's.
    bool named = false;
    if (NamesTheFile({folder_.Get(), name_}, file_.Get(), named) == 0 && named) {
        unlinkat(folder_.Get(), name_.c_str(), 0);
    }
    Release();
}

void FolderLock::Release()
{
    file_.Reset();
    RemoveLockedFolder(folder_.Get());
    folder_.Reset();
    name_.clear();
}

int KeepFolderLocks(std::string& lostFolder)
{
    // Copied first: a lock that is lost leaves the list.
    for (const LockedFolder& folder : std::vector<LockedFolder>(LockedFolderList())) {
        if (const int error = folder.lock->Keep()) {
            lostFolder = folder.path;
            return error;
        }
    }
    return 0;
}

}  // namespace platform
