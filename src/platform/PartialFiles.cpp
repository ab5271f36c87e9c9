#include "platform/PartialFiles.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

const char kJournalEnd[] = "end";

std::string PartialPath(const std::string& path)
{
    return path + kPartialSuffix;
}

// The journal's word for each kind of change, in the order of the kinds.
const char* const kChangeWords[] = {"replace", "keep", "remove"};

// True when name matches pattern part by part ('/' between the parts).
bool MatchesByParts(const std::string& pattern, const std::string& name)
{
    std::string::size_type patternStart = 0;
    std::string::size_type nameStart = 0;
    for (;;) {
        const std::string::size_type patternEnd = pattern.find('/', patternStart);
        const std::string::size_type nameEnd = name.find('/', nameStart);
        const std::string part = name.substr(nameStart, nameEnd - nameStart);
        if (part.empty() || part == "." || part == ".." ||
            !WildcardMatch(pattern.substr(patternStart, patternEnd - patternStart), part)) {
            return false;
        }
        if (patternEnd == std::string::npos || nameEnd == std::string::npos) {
            return patternEnd == nameEnd;
        }
        patternStart = patternEnd + 1;
        nameStart = nameEnd + 1;
    }
}

bool Admits(const SetNames& names, const std::string& name)
{
    if (name.find('\n') != std::string::npos) {
        return false;
    }
    for (const std::string& pattern : names) {
        if (MatchesByParts(pattern, name)) {
            return true;
        }
    }
    return false;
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
        unlink(PartialPath(path).c_str());
    }
    return error;
}

int PublishCompleted(const std::string& path, Publication how)
{
    const std::string partial = PartialPath(path);
    int error = how == Publication::kReplace ? RenameEntry(partial, path) : RenameNoReplace(partial, path);
    if (error != 0) {
        unlink(partial.c_str());
        return error;
    }
    error = SyncFolder(FolderOf(path));
    if (error != 0 && how == Publication::kKeepExisting) {
        // The name was free before: it stays free rather than holding a
        // file that may not survive a crash.
        unlink(path.c_str());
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

PartialSet::PartialSet(std::string journal, SetNames names)
    : journal_(std::move(journal)), folder_(FolderOf(journal_)), names_(std::move(names))
{
}

std::string PartialSet::NameInSet(const std::string& path) const
{
    const std::string prefix = folder_ + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return std::string();
    }
    const std::string name = path.substr(prefix.size());
    return Admits(names_, name) ? name : std::string();
}

int PartialSet::Add(const std::string& path, Publication how)
{
    const std::string name = NameInSet(path);
    if (name.empty()) {
        return EINVAL;
    }
    for (auto it = changes_.begin(); it != changes_.end(); ++it) {
        if (it->name == name) {
            changes_.erase(it);
            break;
        }
    }
    changes_.push_back({name, how == Publication::kReplace ? Change::kReplace : Change::kKeepExisting});
    return 0;
}

int PartialSet::Remove(const std::string& path)
{
    const int error = Add(path, Publication::kReplace);
    if (error != 0) {
        return error;
    }
    changes_.back().kind = Change::kRemove;
    unlink(PartialPath(path).c_str());
    return 0;
}

int PartialSet::ApplyOne(const Change& change, const std::string& path, bool* allNamed)
{
    if (change.kind == Change::kRemove) {
        return RemoveFile(path);
    }
    const std::string partial = PartialPath(path);
    EntryKind kind = EntryKind::kFile;
    int error = GetEntryKind(partial, kind);
    if (error != 0) {
        return error;
    }
    // Only what a writer completed is ever renamed into the set.
    if (kind != EntryKind::kFile) {
        return kErrorNotRegularFile;
    }
    if (change.kind == Change::kReplace) {
        return RenameEntry(partial, path);
    }
    error = RenameNoReplace(partial, path);
    if (error != EEXIST) {
        return error;
    }
    // Someone else's file took the name meanwhile: it stays.
    if (allNamed != nullptr) {
        *allNamed = false;
    }
    return RemoveFile(partial);
}

int PartialSet::Apply(const std::vector<Change>& changes, const std::string& folder, const std::string& journal,
                      bool* allNamed)
{
    if (allNamed != nullptr) {
        *allNamed = true;
    }
    for (const Change& change : changes) {
        const int error = ApplyOne(change, folder + "/" + change.name, allNamed);
        // Done already, by the process that wrote the journal.
        if (error != 0 && error != ENOENT) {
            return error;
        }
    }
    int error = SyncFolder(folder);
    if (error == 0) {
        error = RemoveFile(journal);
    }
    return error == 0 ? SyncFolder(folder) : error;
}

int PartialSet::Publish(bool* allNamed)
{
    if (allNamed != nullptr) {
        *allNamed = true;
    }
    if (changes_.empty()) {
        return 0;
    }
    std::string text;
    for (const Change& change : changes_) {
        text += std::string(kChangeWords[change.kind]) + " " + change.name + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    // The next process could not read it.
    if (text.size() > kMaxJournalSize) {
        return EFBIG;
    }
    const int error = WriteWhole(journal_, text.data(), text.size(), Publication::kReplace);
    if (error != 0) {
        // A journal that may still stand would list partial files that
        // Discard is about to remove.
        unlink(journal_.c_str());
        return error;
    }
    const std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    return Apply(changes, folder_, journal_, allNamed);
}

void PartialSet::Discard()
{
    for (const Change& change : changes_) {
        if (change.kind != Change::kRemove) {
            unlink(PartialPath(folder_ + "/" + change.name).c_str());
        }
    }
    changes_.clear();
}

int PartialSet::ReadJournal(int fd, const std::string& folder, const SetNames& names, std::vector<Change>& changes)
{
    std::int64_t size = 0;
    int error = FileSize(fd, size);
    if (error != 0) {
        return error;
    }
    if (size > static_cast<std::int64_t>(kMaxJournalSize)) {
        return EFBIG;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    error = ReadFully(fd, text.data(), text.size(), done);
    if (error != 0) {
        return error;
    }
    text.resize(done);
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Written whole before any change was made: a journal ends with its
        // end line, and nothing follows it.
        if (line == kJournalEnd) {
            return start == text.size() ? 0 : EINVAL;
        }
        const std::string::size_type blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        const std::string name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        int kind = 0;
        while (kind <= Change::kRemove && word != kChangeWords[kind]) {
            ++kind;
        }
        if (kind > Change::kRemove || !Admits(names, name)) {
            return EINVAL;
        }
        // The set renames only partial files its writers completed.
        EntryKind entry = EntryKind::kFile;
        const int found = kind == Change::kRemove ? ENOENT : GetEntryKind(PartialPath(folder + "/" + name), entry);
        if (found == 0 && entry != EntryKind::kFile) {
            return EINVAL;
        }
        changes.push_back({name, static_cast<Change::Kind>(kind)});
    }
    return EINVAL;
}

int PartialSet::Resume(const std::string& journal, const SetNames& names, int& unreadable)
{
    unreadable = 0;
    // Only a regular file opens: a link, a FIFO or a folder at the name is
    // no journal, and is left for a person to look at.
    FileDescriptor file;
    int error = OpenFile(journal, true, false, OpenCreation::kOpenExisting, file);
    if (error == ENOENT) {
        return 0;
    }
    if (error != 0) {
        return error;
    }
    std::vector<Change> changes;
    error = ReadJournal(file.Get(), FolderOf(journal), names, changes);
    file.Reset();
    if (error == 0) {
        return Apply(changes, FolderOf(journal), journal, nullptr);
    }
    unreadable = error;
    error = RenameEntry(journal, journal + kUnreadableJournalSuffix);
    return error == 0 ? SyncFolder(FolderOf(journal)) : error;
}

int ReservedFile::Reserve(const std::string& path, const void* bytes, std::size_t count)
{
    Discard();
    FileDescriptor file;
    std::string reserve;
    file.Reset(open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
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
            unlink(reserve.c_str());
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
        unlink(from.c_str());
        const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
        error = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, from.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    file_.Reset();
    reserve_.clear();
    if (error == 0) {
        error = RenameEntry(from, path_);
    }
    if (error != 0) {
        unlink(from.c_str());
        return error;
    }
    return SyncFolder(FolderOf(path_));
}

void ReservedFile::Discard()
{
    file_.Reset();
    if (!reserve_.empty()) {
        unlink(reserve_.c_str());
        reserve_.clear();
    }
}

}  // namespace platform
