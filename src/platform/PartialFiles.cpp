// The single files of platform/PartialFiles: written under a partial name
// and renamed onto their own, and reserved ones.
#include "platform/PartialFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/LockedFolders.h"
#include "platform/RelativeCalls.h"

namespace platform {
namespace {

std::string PartialPath(const std::string& path)
{
    return path + kPartialSuffix;
}

}  // namespace

int OpenPartial(const std::string& path, FileDescriptor& out)
{
    // What the file replaces must be a file: a link or a FIFO there is
    // refused as OpenFile refuses it, not silently replaced.
    if (const int refused = RefusedEntry(path)) {
        return refused;
    }
    return OpenFile(PartialPath(path), false, true, OpenCreation::kCreateAlways, out);
}

int CompletePartial(FileDescriptor& file, const std::string& path)
{
    int error = SyncFile(file.Get());
    if (error == 0) {
        // Some file systems (NFS) report a failed delayed write only here.
        error = close(file.Release()) == 0 ? 0 : errno;
    }
    if (error != 0) {
        file.Reset();
        RemoveFile(PartialPath(path));
    }
    return error;
}

int PublishCompleted(const std::string& path, Publication how)
{
    const std::string partial = PartialPath(path);
    int error = how == Publication::kReplace ? RenameEntry(partial, path) : RenameNoReplace(partial, path);
    if (error != 0) {
        RemoveFile(partial);
        return error;
    }
    error = SyncFolder(FolderOf(path));
    if (error != 0 && how == Publication::kKeepExisting) {
        // The name was free before: it stays free rather than holding a
        // file that may not survive a crash.
        RemoveFile(path);
    }
    return error;
}

int PublishPartial(FileDescriptor& file, const std::string& path, Publication how)
{
    const int error = CompletePartial(file, path);
    return error != 0 ? error : PublishCompleted(path, how);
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
    file.Reset();
    RemoveFile(PartialPath(path));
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

int ReservedFile::Reserve(const std::string& path, const void* bytes, std::size_t count)
{
    Discard();
    FileDescriptor file;
    std::string reserve;
    const PathAt folder = Reached(FolderOf(path));
    file.Reset(openat(folder.folder, folder.name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    int error = file.IsOpen() ? 0 : errno;
    if (error != 0) {
        reserve = path + kReservedSuffix;
        error = OpenFile(reserve, false, true, OpenCreation::kCreateAlways, file);
    }
    if (error == 0) {
        error = WriteFully(file.Get(), bytes, count);
    }
    if (error == 0) {
        error = SyncFile(file.Get());
    }
    if (error != 0) {
        file.Reset();
        if (!reserve.empty()) {
            RemoveFile(reserve);
        }
        return error;
    }
    file_.Reset(file.Release());
    path_ = path;
    reserve_ = reserve;
    return 0;
}

int ReservedFile::Publish()
{
    if (!file_.IsOpen()) {
        return EBADF;
    }
    // An unnamed file is linked under the partial name first, so that the
    // name itself changes in one rename, replacing whatever stands there.
    const std::string from = reserve_.empty() ? PartialPath(path_) : reserve_;
    int error = 0;
    if (reserve_.empty()) {
        RemoveFile(from);
        const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
        const PathAt named = Reached(from);
        error = linkat(AT_FDCWD, self.c_str(), named.folder, named.name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    file_.Reset();
    reserve_.clear();
    if (error == 0) {
        error = RenameEntry(from, path_);
    }
    if (error != 0) {
        RemoveFile(from);
        return error;
    }
    return SyncFolder(FolderOf(path_));
}

void ReservedFile::Discard()
{
    file_.Reset();
    if (!reserve_.empty()) {
        RemoveFile(reserve_);
        reserve_.clear();
    }
}

}  // namespace platform
