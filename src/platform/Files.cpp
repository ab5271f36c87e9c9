#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Owns one open folder stream.
class FolderStream {
public:
    explicit FolderStream(DIR* dir) : dir_(dir) {}
    ~FolderStream()
    {
        if (dir_) {
            closedir(dir_);
        }
    }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    DIR* Get() const { return dir_; }

private:
    DIR* dir_;
};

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
        if (c == '[') {
            out += "[[]";
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
    }
    return out;
}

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

// OpenFile's refusal of what stands at path, or 0 for a regular file or
// nothing.
int RefusedEntry(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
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

std::string PartialPath(const std::string& path)
{
    return path + kPartialSuffix;
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// rename(2) that never replaces: RENAME_NOREPLACE where the file system has
// it, otherwise link(2), which fails on an existing name as well.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    unlink(from.c_str());
    return 0;
}

#ifdef KORVADEL_TEST_KILL
// Test builds only: KORVADEL_TEST_KILL_AT="<file name>:<n>" kills the
// process (SIGKILL) once n bytes of the partial file of that name are
// written, leaving it cut there, and "<file name>:rename" just before that
// file takes its name, so a test can stop a whole run at an exact moment of
// a replacement.
struct KillPoint {
    int fd = -1;
    std::size_t bytes = 0;  // 0: at the rename
    std::size_t written = 0;
};
KillPoint g_killPoint;

void WatchPartial(int fd, const std::string& path)
{
    const char* at = std::getenv("KORVADEL_TEST_KILL_AT");
    const char* colon = at != nullptr ? std::strrchr(at, ':') : nullptr;
    if (colon == nullptr) {
        return;
    }
    const std::string name = "/" + std::string(at, colon);
    if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
        const bool rename = std::strcmp(colon + 1, "rename") == 0;
        g_killPoint = {fd, rename ? 0 : std::strtoul(colon + 1, nullptr, 10), 0};
    }
}

// How many of count bytes may go out before the kill; count when it lies
// further on.
std::size_t BytesBeforeKill(int fd, std::size_t count)
{
    if (fd < 0 || fd != g_killPoint.fd || g_killPoint.bytes == 0) {
        return count;
    }
    const std::size_t left = g_killPoint.bytes - std::min(g_killPoint.bytes, g_killPoint.written);
    g_killPoint.written += count;
    return std::min(left, count);
}

void KillNow()
{
    kill(getpid(), SIGKILL);
}

void KillBeforeRename(int fd)
{
    if (fd >= 0 && fd == g_killPoint.fd && g_killPoint.bytes == 0) {
        KillNow();
    }
}

// The descriptor's number goes to the next file opened.
void ForgetPartial(int fd)
{
    if (fd == g_killPoint.fd) {
        g_killPoint.fd = -1;
    }
}
#else
void WatchPartial(int, const std::string&) {}
std::size_t BytesBeforeKill(int, std::size_t count)
{
    return count;
}
void KillNow() {}
void KillBeforeRename(int) {}
void ForgetPartial(int) {}
#endif

}  // namespace

void FileDescriptor::Reset(int fd)
{
    if (fd_ >= 0) {
        // Linux releases the descriptor even when close fails; never retry.
        close(fd_);
    }
    fd_ = fd;
}

int FileDescriptor::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int OpenFile(const std::string& path, bool read, bool write, OpenCreation creation,
             FileDescriptor& out)
{
    // Refused before opening, so a device is never touched at all.
    if (const int refused = RefusedEntry(path)) {
        return refused;
    }
    // O_NOFOLLOW and O_NONBLOCK hold against an entry replaced since: a FIFO
    // neither blocks the open nor passes the check that follows.
    int flags = O_CLOEXEC | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
    if (read && write) {
        flags |= O_RDWR;
    } else if (write) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (creation == OpenCreation::kCreateAlways) {
        flags |= O_TRUNC;
    } else if (creation == OpenCreation::kCreateNew) {
        flags |= O_EXCL;
    } else if (creation == OpenCreation::kAppendAlways) {
        flags |= O_APPEND;
    }
    int fd;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == ELOOP ? kErrorSymbolicLink : errno;
    }
    FileDescriptor opened;
    opened.Reset(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return errno;
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? EISDIR : kErrorNotRegularFile;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return errno;
    }
    out.Reset(opened.Release());
    return 0;
}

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

int WriteFully(int fd, const void* bytes, std::size_t count)
{
    const std::size_t allowed = BytesBeforeKill(fd, count);
    const char* in = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        if (done == allowed) {
            KillNow();
        }
        const ssize_t n = write(fd, in + done, (done < allowed ? allowed : count) - done);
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
    newPosition = static_cast<std::int64_t>(result);
    return 0;
}

int Tell(int fd, std::int64_t& position)
{
    return Seek(fd, 0, SeekFrom::kCurrent, position);
}

int FileSize(int fd, std::int64_t& size)
{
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

int SyncFolder(const std::string& path)
{
    FileDescriptor folder;
    folder.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        return errno;
    }
    return SyncFile(folder.Get());
}

int RenameEntry(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int OpenPartial(const std::string& path, FileDescriptor& out)
{
    // What the file replaces must be a file: a link or a FIFO there is
    // refused as OpenFile refuses it, not silently replaced.
    if (const int refused = RefusedEntry(path)) {
        return refused;
    }
    const int error = OpenFile(PartialPath(path), false, true, OpenCreation::kCreateAlways, out);
    if (error == 0) {
        WatchPartial(out.Get(), path);
    }
    return error;
}

int PublishPartial(FileDescriptor& file, const std::string& path, Publication how)
{
    const std::string partial = PartialPath(path);
    int error = SyncFile(file.Get());
    if (error == 0) {
        KillBeforeRename(file.Get());
    }
    ForgetPartial(file.Get());
    if (error == 0) {
        // Some file systems (NFS) report a failed delayed write only here.
        error = close(file.Release()) == 0 ? 0 : errno;
    }
    if (error == 0) {
        error = how == Publication::kReplace ? RenameEntry(partial, path) : RenameNoReplace(partial, path);
    }
    if (error != 0) {
        file.Reset();
        unlink(partial.c_str());
        return error;
    }
    // Best effort: some file systems cannot sync a folder, and the rename
    // itself has happened.
    SyncFolder(FolderOf(path));
    return 0;
}

int WriteWhole(const std::string& path, const void* bytes, std::size_t count, Publication how)
{
    FileDescriptor file;
    int error = OpenPartial(path, file);
    if (error != 0) {
        return error;
    }
    error = WriteFully(file.Get(), bytes, count);
    if (error != 0) {
        DiscardPartial(file, path);
        return error;
    }
    return PublishPartial(file, path, how);
}

void DiscardPartial(FileDescriptor& file, const std::string& path)
{
    ForgetPartial(file.Get());
    file.Reset();
    unlink(PartialPath(path).c_str());
}

int RemovePartialFiles(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    int error = ListFolder(folder, std::string("*") + kPartialSuffix, entries);
    for (const FolderEntry& entry : entries) {
        // Only a file or a link: a folder of that name is no partial file.
        if (entry.kind != EntryKind::kFolder && entry.kind != EntryKind::kOther) {
            const int removed = RemoveFile(folder + "/" + entry.name);
            if (error == 0) {
                error = removed;
            }
        }
    }
    return error;
}

int RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int RemoveFolder(const std::string& path)
{
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

int GetEntryKind(const std::string& path, EntryKind& kind)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno;
    }
    kind = KindOfMode(info.st_mode);
    return 0;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*") {
        return true;
    }
    return fnmatch(FoldedPattern(pattern).c_str(), FoldedName(name).c_str(),
                   FNM_NOESCAPE | FNM_CASEFOLD) == 0;
}

int ListFolder(const std::string& folder, const std::string& pattern,
               std::vector<FolderEntry>& out)
{
    out.clear();
    FolderStream stream(opendir(folder.c_str()));
    if (stream.Get() == nullptr) {
        return errno;
    }
    const int dirFd = dirfd(stream.Get());
    std::vector<FolderEntry> entries;
    for (;;) {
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
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return 0;
}

std::string ErrorText(int error)
{
    const char* text = strerrordesc_np(error);
    return text != nullptr ? text : "Unknown error " + std::to_string(error);
}

}  // namespace platform
