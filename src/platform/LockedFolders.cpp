#include "platform/LockedFolders.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>

namespace platform {
namespace {

// Filled and emptied by the locks; the process works with its files from
// one thread.
std::vector<LockedFolder>& Locked()
{
    static std::vector<LockedFolder> folders;
    return folders;
}

}  // namespace

void AddLockedFolder(const std::string& path, int fd, FolderLock& lock)
{
    Locked().push_back({path, fd, &lock});
}

const std::vector<LockedFolder>& LockedFolderList()
{
    return Locked();
}

void RemoveLockedFolder(int fd)
{
    std::vector<LockedFolder>& folders = Locked();
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [fd](const LockedFolder& folder) { return folder.fd == fd; }),
                  folders.end());
}

PathAt Reached(const std::string& path)
{
    for (const LockedFolder& folder : Locked()) {
        const std::string prefix = folder.path == "/" ? folder.path : folder.path + "/";
        if (path != folder.path && path.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // A name from the folder never starts at the root.
        const std::string name = path.substr(std::min(path.find_first_not_of('/', prefix.size()), path.size()));
        return {folder.fd, name.empty() ? "." : name};
    }
    return {AT_FDCWD, path};
}

}  // namespace platform
