/*
 * Walks the entries of one folder that match a pattern. First reads the whole listing into
 * entries, and Deliver then hands them out one by one for both First and Next, so later changes in
 * the folder are not seen until First runs again. Folders come as folder specs, everything else as
 * file specs.
 */
#include "utility/XFile.h"

#include <string>
#include <vector>

#include "platform/CodePage.h"

XFolderIterator::XFolderIterator(const char* filePattern, const XFileSpec& folderSpec, int flagBits)
    : folder(folderSpec), pattern(filePattern), flags(flagBits)
{
    BuildSearchPath();
}

void XFolderIterator::BuildSearchPath()
{
    searchPath = XString(folder.path) + pattern;
}

bool XFolderIterator::First(XFileSpec& entry)
{
    // The search path must fit the path limit, as the wide search path did.
    char16_t wide[XFileSpec::kMaxPath];
    // Done for its check alone: WinToWChar throws ERANGE unless the path and its terminator fit in
    // kMaxPath units.
    searchPath.WinToWChar(wide, XFileSpec::kMaxPath);
    nextEntry = 0;
    if (platform::ListFolder(platform::Utf8FromCp1252(folder.path),
                             platform::Utf8FromCp1252(pattern.CStr()), entries) != 0) {
        return false;
    }
    return Deliver(entry, nullptr);
}

bool XFolderIterator::Next(XFileSpec& entry, int* attributes)
{
    return Deliver(entry, attributes);
}

bool XFolderIterator::Deliver(XFileSpec& entry, int* attributes)
{
    while (nextEntry < entries.size()) {
        const platform::FolderEntry& found = entries[nextEntry++];
        const bool isFolder = found.kind == platform::EntryKind::kFolder;
        // Folders need the kFolders flag, and those starting with a dot are skipped even then; dot
        // files are delivered.
        if (isFolder && ((flags & kFolders) == 0 || found.name[0] == '.')) {
            continue;
        }
        const std::string name = platform::Cp1252FromUtf8(found.name);
        entry = folder;
        if (isFolder) {
            entry.AppendFolder(name.c_str());
        } else {
            entry.SetName(name.c_str());
        }
        if (attributes) {
            *attributes = isFolder ? kAttributeFolder : kAttributeNormal;
        }
        return true;
    }
    // Swapping with an empty vector frees the memory, which clear would keep.
    std::vector<platform::FolderEntry>().swap(entries);
    nextEntry = 0;
    return false;
}
