/*
 * Holds one folder in one of two ways: by the path it was given, or by an open descriptor. Open
 * walks down from a parent through OpenPart and ends with a descriptor, except that an empty
 * relative path below a path-named parent copies that path. The entry operations then turn a name
 * into a folder and entry pair through At, which prefers the descriptor, so a held folder's
 * entries are reached without its path being looked up again. A successful Open or OpenNamed must
 * come before the entry calls unless the object was constructed with a path.
 */
#include "platform/HeldFolder.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LockedFolders.h"
#include "platform/RelativeCalls.h"

namespace platform {
namespace {

// What OpenPart does with a link at the part.
enum class Links { kRefuse, kFollow };

// Opens the folder part (an entry of a folder) without following a link at
// it, unless asked to; made first when missing and asked to.
int OpenPart(const PathAt& part, HeldFolder::Missing missing, FileDescriptor& out, Links links = Links::kRefuse)
{
    // O_DIRECTORY makes the kernel refuse a file or a FIFO at the name instead of opening it.
    const int flags = O_DIRECTORY | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
    const char* name = part.name.c_str();
    out.Reset(openat(part.folder, name, O_RDONLY | flags));
    if (!out.IsOpen() && errno == ENOENT && missing == HeldFolder::Missing::kMake) {
        // A link at the name, even a dangling one, gives EEXIST: its target
        // is never made.
        if (mkdirat(part.folder, name, 0777) != 0 && errno != EEXIST) {
            // EEXIST passes because another process may have made the folder since the first open.
            // The open below applies the same flags to whatever stands there, so its answer
            // decides.
            return errno;
        }
        out.Reset(openat(part.folder, name, O_RDONLY | flags));
    }
    if (!out.IsOpen() && errno == EACCES) {
        // O_PATH needs no read permission on the folder itself, and such a descriptor still serves
        // as the base of the *at calls.
        out.Reset(openat(part.folder, name, O_PATH | flags));
    }
    if (!out.IsOpen()) {
        // Saved before EntryKindAt, whose own system call may overwrite errno.
        const int error = errno;
        // The kernel answers a link with ENOTDIR, as it answers a file.
        EntryKind kind = EntryKind::kOther;
        return error == ENOTDIR && links == Links::kRefuse && EntryKindAt(part, kind) == 0 &&
                       kind == EntryKind::kLink
                   ? ELOOP
                   : error;
    }
    // O_PATH with O_NOFOLLOW would hold a link itself rather than refuse it.
    struct stat info {};
    if (fstat(out.Get(), &info) != 0) {
        return errno;
    }
    if (S_ISDIR(info.st_mode)) {
        return 0;
    }
    out.Reset();
    return S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
}

}  // namespace

HeldFolder::HeldFolder(std::string path) : path_(std::move(path))
{
    // Path adds the slash itself, so "out//" is kept as "out"; the size test keeps "/" whole.
    while (path_.size() > 1 && path_.back() == '/') {
        path_.pop_back();
    }
}

int HeldFolder::Open(const HeldFolder& parent, const std::string& relative, Missing missing)
{
    // Built aside and taken at the end: parent may be this folder.
    FileDescriptor reached;
    std::string path;
    // With neither a descriptor nor a path, At would build names that start at the root, so such a
    // parent is refused first.
    int error = parent.IsOpen() ? 0 : EBADF;
    if (error == 0 && relative.empty()) {
        if (parent.held_.IsOpen()) {
            // Opening "." gives this object a descriptor of its own, so either one can be closed
            // without the other.
            error = OpenPart({parent.held_.Get(), "."}, missing, reached);
        } else {
            path = parent.path_;
        }
    }
    // For "PAT/deep" the first pass takes characters 0 to 3 as "PAT" and sets start to 4, the
    // second takes "deep" and sets start to 9, past the size of 8, which ends the loop. One
    // trailing slash is accepted, while a leading or doubled one gives an empty part and EINVAL.
    // Folders made by earlier passes stay when a later one fails.
    for (std::string::size_type start = 0; error == 0 && start < relative.size();) {
        std::string::size_type end = relative.find('/', start);
        end = end == std::string::npos ? relative.size() : end;
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        // Each step goes one folder down, never up or nowhere.
        if (part.empty() || part == "." || part == "..") {
            error = EINVAL;
            break;
        }
        FileDescriptor next;
        // Only the first part goes through the parent; each later one is opened from the
        // descriptor just reached.
        error = reached.IsOpen() ? OpenPart({reached.Get(), part}, missing, next)
                                 : OpenPart(parent.At(part), missing, next);
        // Closes the folder above once the one below is open, so a deep path never piles up
        // descriptors.
        reached.Reset(next.Release());
    }
    held_.Reset(error == 0 ? reached.Release() : -1);
    path_ = error == 0 ? std::move(path) : std::string();
    return error;
}

int HeldFolder::OpenNamed(const std::string& path)
{
    FileDescriptor reached;
    const int error = OpenPart(Reached(path), Missing::kFail, reached, Links::kFollow);
    // The path is cleared below because At and Path work from the descriptor from here on.
    held_.Reset(reached.Release());
    path_.clear();
    return error;
}

bool HeldFolder::IsSameFolder(const HeldFolder& other) const
{
    struct stat mine {};
    struct stat theirs {};
    const PathAt self = At(".");
    const PathAt them = other.At(".");
    // Inode numbers are unique only within one device, so both numbers must agree.
    return IsOpen() && other.IsOpen() && fstatat(self.folder, self.name.c_str(), &mine, 0) == 0 &&
           fstatat(them.folder, them.name.c_str(), &theirs, 0) == 0 && mine.st_dev == theirs.st_dev &&
           mine.st_ino == theirs.st_ino;
}

std::string HeldFolder::Path() const
{
    if (held_.IsOpen()) {
        return kHeldFolderPathPrefix + std::to_string(held_.Get()) + "/";
    }
    return path_ == "/" ? path_ : path_ + "/";
}

PathAt HeldFolder::At(const std::string& name) const
{
    // The path branch gives Reached the full name, which lets it find a locked folder above the
    // entry.
    return held_.IsOpen() ? PathAt{held_.Get(), name} : Reached(Path() + name);
}

int HeldFolder::KindOf(const std::string& name, EntryKind& kind) const
{
    return EntryKindAt(At(name), kind);
}

int HeldFolder::FileSizeOf(const std::string& name, std::int64_t& size) const
{
    const PathAt entry = At(name);
    struct stat info {};
    if (fstatat(entry.folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    // size is written only for a regular file; other kinds leave the caller's value alone.
    switch (KindOfMode(info.st_mode)) {
    case EntryKind::kFile:
        size = info.st_size;
        return 0;
    case EntryKind::kFolder:
        return EISDIR;
    case EntryKind::kLink:
        return kErrorSymbolicLink;
    default:
        return kErrorNotRegularFile;
    }
}

int HeldFolder::Rename(const std::string& from, const std::string& to) const
{
    const PathAt source = At(from);
    const PathAt target = At(to);
    return renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0 ? 0 : errno;
}

int HeldFolder::RenameNoReplace(const std::string& from, const std::string& to) const
{
    return RenameNoReplaceAt(At(from), At(to));
}

int HeldFolder::RemoveFile(const std::string& name) const
{
    const PathAt entry = At(name);
    return unlinkat(entry.folder, entry.name.c_str(), 0) == 0 ? 0 : errno;
}

int HeldFolder::RemoveFolder(const std::string& name) const
{
    const PathAt entry = At(name);
    // AT_REMOVEDIR makes unlinkat act as rmdir, which fails on a folder that still has entries.
    return unlinkat(entry.folder, entry.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int HeldFolder::List(const std::string& pattern, std::vector<FolderEntry>& out) const
{
    return ListFolderAt(At("."), pattern, out);
}

int HeldFolder::Sync() const
{
    return held_.IsOpen() ? SyncOpenFolder(held_.Get()) : SyncFolder(path_);
}

}  // namespace platform
