/*
 * Holds a path in a fixed buffer and runs file system operations on it. The pointer name separates
 * the two kinds of spec: it points at the last component inside path for a file and is null for a
 * folder, whose path ends in '/'. SetPath normalizes the text and the editing methods keep name in
 * step with it; Exists, Create, Delete and Rename then branch on it or convert the path to UTF-8
 * for the platform layer. Folder deletion works through held folder handles, with two helpers that
 * call each other for each level.
 */
#include "utility/XFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/HeldFolder.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "utility/XProgress.h"

namespace {

// SetName can leave kMaxPath + 1 characters: a separator at index s, plus 1, plus a name of at
// most kMaxPath - s. AppendFolder may add one more '/', hence the 2.
constexpr std::size_t kMaxPathLength = XFileSpec::kMaxPath + 2;

std::string SystemPath(const char* path)
{
    return platform::Utf8FromCp1252(path);
}

// The entry a folder spec names, without its trailing '/' (the
// root stays "/"): rmdir and lstat must see a link itself, not its target.
std::string SystemEntryPath(const char* path)
{
    std::size_t length = std::strlen(path);
    if (length > 1 && path[length - 1] == '/') {
        --length;
    }
    return platform::Utf8FromCp1252(std::string_view(path, length));
}

void DeleteHeldContents(const platform::HeldFolder& folder, const std::string& shown, XProgress* progress);

// Deletes the sub-folder name of parent with its contents; false when it
// stays. A link at the name goes as a link. shown: the folder's path, for
// messages.
bool DeleteHeldFolder(const platform::HeldFolder& parent, const std::string& name, const std::string& shown,
                      XProgress* progress)
{
    platform::HeldFolder folder;
    const int error = folder.Open(parent, name);
    // ELOOP is how Open reports a link at the name; the link itself is removed and its target is
    // left alone.
    if (error == ELOOP) {
        return parent.RemoveFile(name) == 0;
    }
    if (error != 0) {
        return false;
    }
    DeleteHeldContents(folder, shown, progress);
    // Fails while anything is left inside, for example a skipped dot folder, so the caller sees
    // false.
    return parent.RemoveFolder(name) == 0;
}

// Deletes the entries of folder as XFileSpec::DeleteContents does, each
// sub-folder reached through the one above it, never through a link.
void DeleteHeldContents(const platform::HeldFolder& folder, const std::string& shown, XProgress* progress)
{
    std::vector<platform::FolderEntry> entries;
    // A folder that cannot be listed is left as it is; the removal by the caller then decides the
    // result.
    if (folder.List("*", entries) != 0) {
        return;
    }
    for (const platform::FolderEntry& entry : entries) {
        const std::string entryShown = shown + platform::Cp1252FromUtf8(entry.name);
        if (entry.kind == platform::EntryKind::kFolder) {
            // Folders whose name starts with a dot are kept, which also keeps the folders above
            // them. Files starting with a dot are deleted.
            if (entry.name[0] != '.') {
                DeleteHeldFolder(folder, entry.name, entryShown + "/", progress);
            }
            continue;
        }
        const int error = folder.RemoveFile(entry.name);
        if (error == 0 && progress != nullptr) {
            // May throw on a cancel, which ends the deletion midway: entries already removed stay
            // removed.
            progress->CountAndCheck();
        }
        // ENOENT means the entry vanished after the listing, which is the wanted outcome.
        if (error != 0 && error != ENOENT) {
            ThrowError(error, "Could not delete spec: %s", entryShown.c_str());
        }
    }
}

}  // namespace

XFileSpec::XFileSpec() : name(nullptr)
{
    path[0] = '\0';
}

XFileSpec::XFileSpec(const char* text) : XFileSpec()
{
    SetPath(text);
}

// A member-wise copy would leave name pointing into the other object's buffer, so the path is set
// anew and name located in it.
XFileSpec::XFileSpec(const XFileSpec& other) : XFileSpec()
{
    SetPath(other.path);
}

XFileSpec& XFileSpec::operator=(const XFileSpec& other)
{
    if (this != &other) {
        SetPath(other.path);
    }
    return *this;
}

void XFileSpec::SetPath(const char* text)
{
    if (text == nullptr) {
        path[0] = '\0';
        name = nullptr;
        return;
    }
    const std::size_t length = std::strlen(text);
    if (length > kMaxPathLength) {
        // Emptied before the throw, so a caller that catches it holds a consistent empty spec and
        // not the former path.
        path[0] = '\0';
        name = nullptr;
        ThrowError(ENAMETOOLONG, "Path too long: %s", text);
    }
    std::memmove(path, text, length + 1);  // text may lie in path itself
    for (char* c = path; *c; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
    if (path[0] == '.') {
        // The message needs the text after path is cleared, and text itself may lie in path, so a
        // copy is taken first.
        const std::string refused(path);
        path[0] = '\0';
        name = nullptr;
        ThrowError(0, "No support for relative paths: %s", refused.c_str());
    }
    LocateName();
}

// Sets name from path: "/a/b" gives "b", "/a/" gives null, and "b" without a separator gives the
// whole path. An empty path gives null.
void XFileSpec::LocateName()
{
    char* separator = std::strrchr(path, '/');
    if (separator) {
        name = separator[1] ? separator + 1 : nullptr;
    } else {
        name = path[0] ? path : nullptr;
    }
}

// Replaces everything after the last '/' with newName: "/a/b.txt" with "c" becomes "/a/c". Null or
// an empty name turns the spec into its folder, "/a/". A path without a '/' is taken as a folder
// and gets one first.
void XFileSpec::SetName(const char* newName)
{
    // Measured before path is touched: the '/' added below can overwrite the terminator of a
    // newName that lies in path.
    const std::size_t nameLength = newName ? std::strlen(newName) : 0;
    const std::size_t length = std::strlen(path);
    char* separator = std::strrchr(path, '/');
    // Signed, because a separator beyond kMaxPath makes the room negative, and then even an empty
    // name must be refused.
    const long long room =
        kMaxPath - (separator ? separator - path : static_cast<long long>(length));
    if (static_cast<long long>(nameLength) > room) {
        ThrowError(0, "Appended length (%u) would make path length exceed maximum %u.",
                   static_cast<unsigned>(nameLength), static_cast<unsigned>(room));
    }
    if (separator == nullptr) {
        path[length] = '/';
        separator = path + length;
    }
    char* at = separator + 1;
    std::memmove(at, newName ? newName : "", nameLength);  // newName may be our own name
    at[nameLength] = '\0';
    name = nameLength ? at : nullptr;
}

// Replaces a file name if there is one, otherwise goes one level down: "/a/" with "b" becomes
// "/a/b/". A null folder just drops the name.
void XFileSpec::AppendFolder(const char* folder)
{
    SetName(folder);
    const std::size_t length = std::strlen(path);
    if (length == 0 || path[length - 1] != '/') {
        path[length] = '/';
        path[length + 1] = '\0';
    }
    name = nullptr;
}

// Cuts the last character, then everything after the last remaining '/': "/a/b/" becomes "/a/b"
// and then "/a/". On false the path is still shortened, so "/" is left empty and "a/" is left as
// "a"; callers must not go on using it as a folder.
bool XFileSpec::ToParent()
{
    const std::size_t length = std::strlen(path);
    if (length == 0) {
        return false;
    }
    path[length - 1] = '\0';
    name = nullptr;
    char* separator = std::strrchr(path, '/');
    if (separator == nullptr) {
        return false;
    }
    separator[1] = '\0';
    return true;
}

void XFileSpec::GetParent(XFileSpec& parent) const
{
    XFileSpec result;
    // A file's parent is the text before its name, "/a/" for "/a/b.txt"; a bare name has none and
    // gives an empty spec. A folder goes through ToParent, and "/" also gives an empty spec.
    if (name != nullptr) {
        if (name != path) {
            const std::size_t length = static_cast<std::size_t>(name - path);
            std::memcpy(result.path, path, length);
            result.path[length] = '\0';
        }
    } else {
        result = *this;
        if (!result.ToParent()) {
            result.SetPath(nullptr);
        }
    }
    parent = result;  // parent may be this very spec
}

bool XFileSpec::Exists() const
{
    if (path[0] == '\0') {
        return false;
    }
    platform::EntryKind kind;
    return platform::GetEntryKind(SystemPath(path), kind) == 0;
}

bool XFileSpec::IsLink() const
{
    platform::EntryKind kind;
    return path[0] != '\0' && platform::GetEntryKind(SystemEntryPath(path), kind) == 0 &&
           kind == platform::EntryKind::kLink;
}

void XFileSpec::Create() const
{
    if (name == nullptr) {
        // Some ancestor must exist: a path without one names no volume.
        XFileSpec ancestor(*this);
        // Climbs until an existing folder or "/" is reached. For "vol/x/" it tries "vol/" and then
        // "vol", and throws if neither exists.
        while (std::strcmp(ancestor.path, "/") != 0) {
            const bool hasParent = ancestor.ToParent();
            if (ancestor.Exists()) {
                break;
            }
            if (!hasParent) {
                ThrowError(0, "Error creating folder, volume does not exist: %s", ancestor.path);
            }
        }
        // Unchecked by design: a later open or write in the folder reports it.
        platform::MakeFolderPath(SystemEntryPath(path));
        return;
    }
    // An existing entry is left untouched and counts as success.
    if (Exists()) {
        return;
    }
    platform::FileDescriptor file;
    const int error = platform::OpenFile(SystemPath(path), false, true, platform::OpenCreation::kCreateNew, file);
    if (error != 0) {
        ThrowError(error, "Error creating spec: %s", path);
    }
}

bool XFileSpec::Delete(XProgress* progress) const
{
    if (!Exists()) {
        return false;
    }
    if (name != nullptr) {
        const int error = platform::RemoveFile(SystemPath(path));
        if (error != 0) {
            ThrowError(error, "Could not delete spec: %s", path);
        }
        return true;
    }
    // The folders the path names are the caller's; from the folder's own
    // name down nothing is followed, so a sub-folder swapped for a link
    // meanwhile sends nothing elsewhere.
    const std::string entry = SystemEntryPath(path);
    const std::string::size_type slash = entry.rfind('/');
    // A path with no parent part, or the root "/", is refused with false.
    if (slash == std::string::npos || slash + 1 == entry.size()) {
        return false;
    }
    // The parent is opened and the last component removed through it: "/a/b" splits into "/a" and
    // "b". For "/a" the slash is at 0, and one character is kept so that the parent is "/" and not
    // empty.
    return DeleteHeldFolder(platform::HeldFolder(entry.substr(0, slash == 0 ? 1 : slash)), entry.substr(slash + 1),
                            path, progress);
}

// This spec is const and goes on naming the old path; the caller has to switch to target.
void XFileSpec::Rename(const XFileSpec& target) const
{
    const int error = platform::RenameEntry(SystemPath(path), SystemPath(target.path));
    if (error != 0) {
        ThrowError(error, "Could not rename file ( %d ): %s", error, path);
    }
    // Best effort: some file systems cannot sync a folder, and the rename
    // itself has happened.
    XFileSpec folder;
    target.GetParent(folder);
    if (folder.path[0] != '\0') {
        platform::SyncFolder(SystemPath(folder.path));
    }
}

void XFileSpec::DeleteContents(XProgress* progress) const
{
    DeleteHeldContents(platform::HeldFolder(SystemEntryPath(path)), path, progress);
}

XString XFileSpec::MakeUniqueName() const
{
    return MakeUniqueName(XDateTime::Now());
}

XString XFileSpec::MakeUniqueName(const XDateTime& now) const
{
    XString base(name ? name : "");
    XString suffix;
    const char* dot = std::strrchr(base.CStr(), '.');
    // A trailing ".noindex" is set aside so that the real extension is found behind it:
    // "run.log.noindex" splits into "run", ".log" and ".noindex", and the stamp goes after "run".
    if (dot && std::strcmp(dot, ".noindex") == 0) {
        // dot points into base's buffer, so suffix must copy it before base is reassigned.
        suffix = dot;
        base = base.Left(static_cast<int>(dot - base.CStr()));
    }
    XString extension;
    dot = std::strrchr(base.CStr(), '.');
    if (dot) {
        extension = dot;
        base = base.Left(static_cast<int>(dot - base.CStr()));
    }
    const XString monthStamp = XString("_") + now.date.Format("YYYYMM");
    // A stamp from the current month is cut off first, so repeated calls replace it and do not
    // pile stamps up. A stamp from another month stays and gets a second one behind it.
    const char* earlier = std::strstr(base.CStr(), monthStamp.CStr());
    if (earlier) {
        base = base.Left(static_cast<int>(earlier - base.CStr()));
    }
    return base + "_" + now.Format("YYYYMMDDHHNNSS") + extension + suffix;
}
