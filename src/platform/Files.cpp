/*
 * Wraps the Linux file and folder calls so that they report failure as a returned code: 0 for
 * success, otherwise an errno value or one of the platform's own codes for links and irregular
 * files. Functions that act on a path first turn it into a folder descriptor and a name through
 * Reached, then use the calls that work relative to that descriptor; several have an At form for
 * callers that already hold such a pair. Opening checks the entry both before and after the open,
 * and FileDescriptor owns the result until it is handed over.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LockedFolders.h"
#include "platform/RelativeCalls.h"

namespace platform {
namespace {

// Owns one open folder stream.
class FolderStream {
public:
    // Accepts null, so a failed fdopendir can be passed straight in and tested through Get.
    explicit FolderStream(DIR* dir) : dir_(dir) {}
    ~FolderStream()
    {
        if (dir_) {
            closedir(dir_);
        }
    }
    // A copy would close the same stream twice.
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    DIR* Get() const { return dir_; }

private:
    DIR* dir_;
};

// The kind readdir reports, or lstat's answer when the file system leaves
// d_type unknown.
EntryKind KindOfEntry(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_LNK:
        return EntryKind::kLink;
    case DT_DIR:
        return EntryKind::kFolder;
    case DT_REG:
        return EntryKind::kFile;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::kOther;
    }
    struct stat info {};
    // Asked relative to the open folder, so the answer concerns the folder being listed even if
    // its path has changed. An entry that has vanished since readdir counts as kOther instead of
    // failing the whole listing.
    if (fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::kOther;
    }
    return KindOfMode(info.st_mode);
}

// ASCII letters are folded here, whatever the process locale; fnmatch's
// FNM_CASEFOLD then covers the other letters the locale knows. '[' is made
// literal because Windows wildcards have no bracket expressions.
std::string FoldedPattern(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (char c : pattern) {
        // "Data[1].TEF" becomes "data[[]1].tef": the bracket expression holds just '[', and the
        // later ']' stands for itself.
        if (c == '[') {
            out += "[[]";
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
    }
    return out;
}

// Must fold exactly as FoldedPattern does, or names and patterns that differ only in case would
// stop matching.
std::string FoldedName(std::string name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return name;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

// A link is recognised only if the mode came from a call that does not follow links, as the
// callers here make sure with AT_SYMLINK_NOFOLLOW.
EntryKind KindOfMode(mode_t mode)
{
    if (S_ISLNK(mode)) {
        return EntryKind::kLink;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::kFolder;
    }
    return S_ISREG(mode) ? EntryKind::kFile : EntryKind::kOther;
}

int RefusedEntry(const std::string& path)
{
    return RefusedEntryAt(Reached(path));
}

int RefusedEntryAt(const PathAt& entry)
{
    struct stat info {};
    // An entry that cannot be examined, a missing one above all, is not refused: a creating open
    // has to get past this check, and other opens report the error themselves.
    if (fstatat(entry.folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    if (S_ISLNK(info.st_mode)) {
        return kErrorSymbolicLink;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    return S_ISREG(info.st_mode) ? 0 : kErrorNotRegularFile;
}

// Takes ownership of fd and closes the descriptor held before. The two must differ, or the object
// would keep a number that is already closed.
void FileDescriptor::Reset(int fd)
{
    if (fd_ >= 0) {
        // Linux releases the descriptor even when close fails; never retry.
        close(fd_);
    }
    fd_ = fd;
}

// Gives up ownership without closing; the caller must close the descriptor or pass it to another
// owner.
int FileDescriptor::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int OpenFile(const std::string& path, bool read, bool write, OpenCreation creation,
             FileDescriptor& out)
{
    return OpenFileAt(Reached(path), read, write, creation, out);
}

// Opens a regular file and stores it in out. On any failure out keeps what it held, and a
// descriptor opened on the way is closed.
int OpenFileAt(const PathAt& entry, bool read, bool write, OpenCreation creation, FileDescriptor& out)
{
    // Refused before opening, so a device is never touched at all.
    if (const int refused = RefusedEntryAt(entry)) {
        return refused;
    }
    // O_NOFOLLOW and O_NONBLOCK hold against an entry replaced since: a FIFO
    // neither blocks the open nor passes the check that follows.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // Every mode but kOpenExisting may create the file; the flags chosen further down settle what
    // happens when it already exists.
    if (creation != OpenCreation::kOpenExisting) {
        flags |= O_CREAT;
    }
    if (read && write) {
        flags |= O_RDWR;
    } else if (write) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // kCreateAlways empties an existing file, kCreateNew fails with EEXIST, and kAppendAlways
    // sends each write to the end. Any other creating mode opens the existing file with its
    // contents kept.
    if (creation == OpenCreation::kCreateAlways) {
        flags |= O_TRUNC;
    } else if (creation == OpenCreation::kCreateNew) {
        flags |= O_EXCL;
    } else if (creation == OpenCreation::kAppendAlways) {
        flags |= O_APPEND;
    }
    int fd;
    do {
        fd = openat(entry.folder, entry.name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // With O_NOFOLLOW the kernel reports a link in the last place as ELOOP, translated here to
        // the code RefusedEntryAt gives for the same case.
        return errno == ELOOP ? kErrorSymbolicLink : errno;
    }
    // Owns the descriptor from here on, so each early return below closes it; errno is read into
    // the return value before that close can change it.
    FileDescriptor opened;
    opened.Reset(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return errno;
    }
    // Examines the opened descriptor, not the name, so the answer holds for the very file that
    // will be used.
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? EISDIR : kErrorNotRegularFile;
    }
    // O_NONBLOCK was needed only for the open. Clearing that one bit of the current flags leaves
    // the others, such as O_APPEND, in force.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return errno;
    }
    out.Reset(opened.Release());
    return 0;
}

// Repeats read until count bytes have arrived or the file ends. Success with done below count
// means end of file, so callers must check done; after an error it holds the bytes read before it.
int ReadFully(int fd, void* buffer, std::size_t count, std::size_t& done)
{
    done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A write may take only part of the bytes: if 4 of 10 are taken, the next call starts at offset 4
// with 6 left. After an error some bytes may already be in the file, and the caller is not told
// how many.
int WriteFully(int fd, const void* bytes, std::size_t count)
{
    const char* in = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int Seek(int fd, std::int64_t distance, SeekFrom from, std::int64_t& newPosition)
{
    const int whence = from == SeekFrom::kBegin     ? SEEK_SET
                       : from == SeekFrom::kCurrent ? SEEK_CUR
                                                    : SEEK_END;
    const off_t result = lseek(fd, static_cast<off_t>(distance), whence);
    if (result < 0) {
        return errno;
    }
    // Set only on success, so a failed seek leaves the caller's value alone.
    newPosition = static_cast<std::int64_t>(result);
    return 0;
}

int Tell(int fd, std::int64_t& position)
{
    return Seek(fd, 0, SeekFrom::kCurrent, position);
}

int FileSize(int fd, std::int64_t& size)
{
    // Taken from the file's metadata, so the read and write position does not move.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return errno;
    }
    size = static_cast<std::int64_t>(info.st_size);
    return 0;
}

int SyncFile(int fd)
{
    while (fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Can also lengthen the file, in which case the added part reads as zeros. The file position stays
// where it was, even beyond a new, shorter end.
int TruncateFile(int fd, std::int64_t size)
{
    while (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Flushes the folder's own entries, which is what makes a new or renamed name last through a
// crash; syncing the file alone does not ensure that.
int SyncFolder(const std::string& path)
{
    const PathAt reached = Reached(path);
    FileDescriptor folder;
    folder.Reset(openat(reached.folder, reached.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        // A folder this process may write but not read cannot be synced
        // through a descriptor of its own.
        return errno == EACCES ? 0 : errno;
    }
    return SyncOpenFolder(folder.Get());
}

int SyncOpenFolder(int fd)
{
    const int error = SyncFile(fd);
    // Some file systems (FUSE, some network ones) cannot sync a folder; a
    // folder held without read access (O_PATH) cannot be synced either.
    if (error == EINVAL || error == ENOTSUP || error == ENOSYS || error == EBADF) {
        return 0;
    }
    return error;
}

// Works on the text alone: "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".". A
// trailing slash counts as the last separator, so "/a/" gives "/a".
std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An existing file at the target is replaced in one step; RenameNoReplace is the variant that
// refuses.
int RenameEntry(const std::string& from, const std::string& to)
{
    const PathAt source = Reached(from);
    const PathAt target = Reached(to);
    return renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    return RenameNoReplaceAt(Reached(from), Reached(to));
}

int RenameNoReplaceAt(const PathAt& from, const PathAt& to)
{
    // RENAME_NOREPLACE where the file system has it, otherwise link(2),
    // which fails on an existing name as well.
    if (renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two codes mean that the flag is not supported. Others, such as EEXIST, are the
    // real answer and must not lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (linkat(from.folder, from.name.c_str(), to.folder, to.name.c_str(), 0) != 0) {
        return errno;
    }
    // Until this call the file has both names, so at no moment is it without one. Folders cannot
    // be hard-linked, so the fallback serves files only.
    unlinkat(from.folder, from.name.c_str(), 0);
    return 0;
}

int RemoveFile(const std::string& path)
{
    const PathAt entry = Reached(path);
    return unlinkat(entry.folder, entry.name.c_str(), 0) == 0 ? 0 : errno;
}

// An existing entry gives EEXIST here, whereas MakeFolderPath accepts a folder that is already
// there.
int MakeFolder(const std::string& path)
{
    const PathAt entry = Reached(path);
    return mkdirat(entry.folder, entry.name.c_str(), 0777) == 0 ? 0 : errno;
}

int MakeFolderPath(const std::string& path)
{
    // Below a locked folder only what lies below it is made, through its
    // descriptor: the locked folder stands, wherever it is by now, and its
    // old path, moved away meanwhile, is nobody's to make again.
    const PathAt entry = Reached(path);
    // Starting the search at 1 skips a leading slash. "/a/b/c" makes "/a", then "/a/b"; when no
    // slash is left, substr takes the whole name and the loop ends after it.
    for (std::string::size_type slash = entry.name.find('/', 1);; slash = entry.name.find('/', slash + 1)) {
        const std::string part = entry.name.substr(0, slash);
        if (mkdirat(entry.folder, part.c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST above may have come from a file, so the end result is checked. This call follows
    // links, and a link to a folder therefore counts as a folder.
    struct stat info {};
    if (fstatat(entry.folder, entry.name.c_str(), &info, 0) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Removes an empty folder only; the kernel refuses one that still has entries.
int RemoveFolder(const std::string& path)
{
    const PathAt entry = Reached(path);
    return unlinkat(entry.folder, entry.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int GetEntryKind(const std::string& path, EntryKind& kind)
{
    return EntryKindAt(Reached(path), kind);
}

int EntryKindAt(const PathAt& entry, EntryKind& kind)
{
    struct stat info {};
    if (fstatat(entry.folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    kind = KindOfMode(info.st_mode);
    return 0;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    // As in Windows, "*.*" matches every name, even one without a dot, which fnmatch would reject.
    // In other patterns FNM_NOESCAPE makes a backslash an ordinary character.
    if (pattern == "*.*") {
        return true;
    }
    return fnmatch(FoldedPattern(pattern).c_str(), FoldedName(name).c_str(),
                   FNM_NOESCAPE | FNM_CASEFOLD) == 0;
}

int ListFolder(const std::string& folder, const std::string& pattern,
               std::vector<FolderEntry>& out)
{
    return ListFolderAt(Reached(folder), pattern, out);
}

// Fills out with the matching entries, sorted by name. It is cleared first and filled only at the
// end, so after a failure it is empty, never partial.
int ListFolderAt(const PathAt& folder, const std::string& pattern, std::vector<FolderEntry>& out)
{
    out.clear();
    FileDescriptor opened;
    opened.Reset(openat(folder.folder, folder.name.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
    if (!opened.IsOpen()) {
        return errno;
    }
    // If this fails the descriptor still belongs to opened, which closes it; ownership passes to
    // the stream only on success.
    FolderStream stream(fdopendir(opened.Get()));
    if (stream.Get() == nullptr) {
        return errno;
    }
    // The stream closes the descriptor now.
    opened.Release();
    const int dirFd = dirfd(stream.Get());
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it has to be zero before each call.
        errno = 0;
        const dirent* entry = readdir(stream.Get());
        if (entry == nullptr) {
            if (errno != 0) {
                return errno;
            }
            break;
        }
        if (IsDotOrDotDot(entry->d_name) || !WildcardMatch(pattern, entry->d_name)) {
            continue;
        }
        entries.push_back(FolderEntry{entry->d_name, KindOfEntry(dirFd, *entry)});
    }
    // readdir promises no order. Sorting by bytes makes the result repeatable, with "B.txt" ahead
    // of "a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return 0;
}

std::string ErrorText(int error)
{
    // Returns null for a number the C library does not know, and the text then carries the number
    // itself. The descriptions are not translated, so they do not vary with the locale.
    const char* text = strerrordesc_np(error);
    return text != nullptr ? text : "Unknown error " + std::to_string(error);
}

}  // namespace platform
