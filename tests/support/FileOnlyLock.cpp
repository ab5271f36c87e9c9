/*
 * Creates a lock file that must not exist yet, holds an exclusive flock on it for the object's
 * life, and can tell whether the path still leads to that same file. Destruction closes the
 * descriptor, which drops the lock but leaves the file in place.
 */
#include "support/FileOnlyLock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileOnlyLock::FileOnlyLock(const std::string& path)
    : path_(path), fd_(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
{
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (fd_ >= 0) {
            close(fd_);
        }
        throw std::runtime_error("cannot lock " + path + " as a newcomer: " + reason);
    }
}

FileOnlyLock::~FileOnlyLock()
{
    close(fd_);
}

bool FileOnlyLock::StandsAtItsName() const
{
    struct stat held {};
    struct stat named {};
    // Device and inode together identify a file; lstat keeps a link at the name from passing for
    // the file it leads to.
    return fstat(fd_, &held) == 0 && lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
