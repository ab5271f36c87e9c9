#pragma once
// A newcomer's lock where the folder itself cannot be locked (a network
// file system): the lock file made at its name and locked, nothing more.
// Only there can a newcomer take the name of a lock file removed under a
// live run.

#include <string>

class FileOnlyLock {
public:
    // Throws std::runtime_error when the file cannot be made or is locked.
    explicit FileOnlyLock(const std::string& path);
    ~FileOnlyLock();
    FileOnlyLock(const FileOnlyLock&) = delete;
    FileOnlyLock& operator=(const FileOnlyLock&) = delete;

    // Whether the name still leads to this lock's file.
    bool StandsAtItsName() const;

private:
    std::string path_;
    int fd_;
};
