#pragma once
// The file system as the file layer needs it: an owner for one file
// descriptor, whole reads and writes, 64-bit positions, sorted folder
// listings with case-insensitive wildcards, and the single-entry operations.
// Paths are UTF-8. A path below a folder this process holds locked
// (FolderLock) reaches the system relative to the descriptor the lock opened
// the folder with, so it stays in that folder whatever stands at the
// folder's name later. Nothing here throws: each call returns 0 or the
// errno of the failing system call.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Owns one file descriptor; closing errors are ignored.
class FileDescriptor {
public:
    FileDescriptor() = default;
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes the descriptor held, if any, and takes fd.
    void Reset(int fd = -1);
    // Hands the descriptor to the caller, who closes it; -1 when none.
    int Release();

private:
    int fd_ = -1;
};

enum class OpenCreation {
    kCreateAlways,   // create, or truncate what exists
    kOpenAlways,     // create when missing, keep the contents
    kCreateNew,      // create; fails with EEXIST when the entry exists
    kAppendAlways,   // create when missing; every write goes to the end
    kOpenExisting,   // fails with ENOENT when the entry is missing
};

// OpenFile's refusals: a symbolic link at the name (also a dangling one),
// and a FIFO, device or socket. A folder gives EISDIR.
constexpr int kErrorSymbolicLink = ELOOP;
constexpr int kErrorNotRegularFile = ENXIO;

// OpenFile's refusal of what stands at path, or 0 for a regular file or
// nothing at all.
int RefusedEntry(const std::string& path);

// Opens path for reading, writing or both (neither opens for reading).
// Created files get mode 0666 less the umask; out takes the descriptor.
// Only a regular file is ever opened, never through a link at the name
// itself (links among the folders of the path are followed), and the
// call never blocks on a FIFO.
int OpenFile(const std::string& path, bool read, bool write, OpenCreation creation,
             FileDescriptor& out);

// Reads until count bytes arrived or the file ended; done tells how many
// arrived, also on failure.
int ReadFully(int fd, void* buffer, std::size_t count, std::size_t& done);
// Writes all count bytes.
int WriteFully(int fd, const void* bytes, std::size_t count);

enum class SeekFrom { kBegin, kCurrent, kEnd };

int Seek(int fd, std::int64_t distance, SeekFrom from, std::int64_t& newPosition);
int Tell(int fd, std::int64_t& position);
int FileSize(int fd, std::int64_t& size);
int SyncFile(int fd);
// Cuts the file to size bytes (or extends it with zeros).
int TruncateFile(int fd, std::int64_t size);
// Makes a folder's entries (a rename, a new file) durable. A file system
// that cannot sync a folder at all (EINVAL and the like) passes; a real
// failure (EIO) is returned.
int SyncFolder(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for the root.
std::string FolderOf(const std::string& path);

int RenameEntry(const std::string& from, const std::string& to);
// rename(2) that never replaces: EEXIST when anything stands at to.
int RenameNoReplace(const std::string& from, const std::string& to);
// Removes a file or a symbolic link (never what the link points to).
int RemoveFile(const std::string& path);
// Mode 0777 less the umask.
int MakeFolder(const std::string& path);
// Makes the folder and the ancestors it lacks, as MakeFolder does each; 0
// when a folder (or a link to one) stands at path by then. Otherwise the
// errno of the step that failed, so a folder that cannot be made says why
// ("Read-only file system") rather than leaving a file opened in it later
// to say "No such file or directory"; ENOTDIR when a file has the name.
// Below a folder this process holds locked, only the folders below it are
// made: never an ancestor of the locked folder.
int MakeFolderPath(const std::string& path);
int RemoveFolder(const std::string& path);

// What a name stands for, the entry itself: a symbolic link is a kLink,
// whatever it points to.
enum class EntryKind { kFile, kFolder, kLink, kOther };

int GetEntryKind(const std::string& path, EntryKind& kind);

struct FolderEntry {
    std::string name;
    EntryKind kind;
};

// True when name matches the wildcard pattern, letter case ignored. Only '*'
// and '?' are special; "*.*" matches every name, also one without a dot.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The entries of folder whose names match pattern, sorted by name bytes;
// "." and ".." are left out. On failure out is empty.
int ListFolder(const std::string& folder, const std::string& pattern,
               std::vector<FolderEntry>& out);

// The system's English description of an errno value ("No space left on
// device"), whatever the process locale; "Unknown error N" for others.
std::string ErrorText(int error);

}  // namespace platform
