#pragma once
// A folder of the output folder's tree, for the changes a run makes inside
// it: a sub-folder is held by its descriptor, opened one name at a time
// without following a link, and its entries are changed relative to that
// descriptor, so a folder swapped for a link at any moment sends nothing
// elsewhere. Nothing here throws: each call returns 0 or an errno.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

struct PathAt;

// What Path() starts with for a held folder; N, its descriptor, and '/'
// follow.
constexpr char kHeldFolderPathPrefix[] = "/proc/self/fd/";

// The tree's own folder is the user's: it is named by its path, as every
// file named there is, and reached through the descriptor its lock opened
// it with while this process holds it locked (FolderLock; Files.h), else
// by the path as given. Below it each folder is opened from the one above
// with openat(O_NOFOLLOW | O_DIRECTORY) (made with mkdirat where asked),
// and its entries are reached with renameat, unlinkat and fstatat relative
// to the descriptor: the folder that was opened, wherever it is by then.
// Entry names are single parts (no '/'), UTF-8. A database in a sub-folder, the attendance cache say:
//
//   const HeldFolder output(outputFolder);
//   HeldFolder cacheFolder;
//   if (cacheFolder.Open(output, "Attendance", HeldFolder::Missing::kMake) == 0)
//       database.Open(key, (cacheFolder.Path() + "Attendance.db").c_str());
//
// with cacheFolder kept open until the database is closed; KindOf tells
// first that a regular file or nothing stands at the name (SQLite refuses a
// link there but blocks on a FIFO).
class HeldFolder {
public:
    // What Open does with a folder on the way that is missing.
    enum class Missing {
        kFail,  // ENOENT
        kMake,  // made with mode 0777 less the umask
    };

    // Holds nothing until Open.
    HeldFolder() = default;
    // The tree's own folder, named by path.
    explicit HeldFolder(std::string path);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Holds the folder relative ("Attendance", "PAT/deep"; empty: parent
    // itself) below parent, each part opened from the one above without
    // following a link: ELOOP when a part is a symbolic link (also a
    // dangling one, whose target is never made), ENOTDIR when it is no
    // folder, ENOENT when it is missing and missing is kFail. A folder this
    // process may not read is held all the same (O_PATH): its entries can
    // change, it cannot be listed. On failure nothing is held.
    int Open(const HeldFolder& parent, const std::string& relative, Missing missing = Missing::kFail);
    // Holds a folder the user names outside the tree by its descriptor (the
    // global folder): its path, links and all, is followed once, now, and
    // the folder stays held wherever it goes. ENOENT or ENOTDIR when no
    // folder stands there; on failure nothing is held.
    int OpenNamed(const std::string& path);
    // True when a folder is held or named.
    bool IsOpen() const { return held_.IsOpen() || !path_.empty(); }
    // True when both are one folder, compared by what it is (device and
    // inode), never by the text of a path; false when either cannot be
    // reached.
    bool IsSameFolder(const HeldFolder& other) const;

    // The path through which this folder's entries are reached, ending in
    // '/'. For a held folder "/proc/self/fd/N/", which the kernel resolves
    // through the descriptor, so a library that opens files by path (SQLite:
    // a database, and its rollback journal named after the database's path)
    // stays in the folder that was opened; for the tree's own folder its
    // path. Good only while this object holds the folder: the number may
    // name another file once the descriptor is closed.
    std::string Path() const;

    // What name stands for, the entry itself: a symbolic link is a kLink.
    int KindOf(const std::string& name, EntryKind& kind) const;
    // The size of the regular file at name, read without opening it;
    // ENOENT when nothing stands there, and OpenFile's refusals (or EISDIR)
    // for what is no regular file.
    int FileSizeOf(const std::string& name, std::int64_t& size) const;
    // rename(2) inside this folder, replacing what stands at to (a file for
    // a file, an empty folder for a folder).
    int Rename(const std::string& from, const std::string& to) const;
    // As Rename, but EEXIST when anything stands at to.
    int RenameNoReplace(const std::string& from, const std::string& to) const;
    // Removes a file or a symbolic link, never what a link leads to; EISDIR
    // for a folder.
    int RemoveFile(const std::string& name) const;
    // Removes an empty folder; ENOTDIR for a link or a file.
    int RemoveFolder(const std::string& name) const;
    // The entries whose names match pattern, as ListFolder gives them.
    int List(const std::string& pattern, std::vector<FolderEntry>& out) const;
    // Makes the folder's entries durable, as SyncFolder does.
    int Sync() const;

private:
    // The entry name of this folder as the *at calls reach it.
    PathAt At(const std::string& name) const;

    std::string path_;  // the tree's own folder; empty for a held one
    FileDescriptor held_;
};

}  // namespace platform
