#include "platform/PartialFiles.h"

#include <algorithm>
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

// Whether the names admit name, and as what.
enum class Admitted { kNo, kFile, kFolder };

Admitted Admits(const SetNames& names, const std::string& name)
{
    if (name.find('\n') != std::string::npos) {
        return Admitted::kNo;
    }
    for (const std::string& pattern : names) {
        const bool folder = !pattern.empty() && pattern.back() == '/';
        if (MatchesByParts(folder ? pattern.substr(0, pattern.size() - 1) : pattern, name)) {
            return folder ? Admitted::kFolder : Admitted::kFile;
        }
    }
    return Admitted::kNo;
}

// The path of an entry of the set, whose folders must be real folders of
// the set's folder: ENOENT when one is missing, ELOOP or ENOTDIR when one
// is a link or no folder.
int Reach(const std::string& setFolder, const std::string& name, std::string& path)
{
    path = setFolder + "/" + name;
    return CheckRealFolders(setFolder, name);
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
    return Admits(names_, name) != Admitted::kNo ? name : std::string();
}

int PartialSet::Add(const std::string& path, Publication how, Order order)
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
    changes_.push_back({name, how == Publication::kReplace ? Change::kReplace : Change::kKeepExisting, order});
    return 0;
}

int PartialSet::Remove(const std::string& path, Order order)
{
    const int error = Add(path, Publication::kReplace, order);
    if (error != 0) {
        return error;
    }
    changes_.back().kind = Change::kRemove;
    RemovePartialOf(changes_.back());
    return 0;
}

bool PartialSet::Holds(const std::string& path) const
{
    const std::string name = NameInSet(path);
    return std::any_of(changes_.begin(), changes_.end(), [&name](const Change& change) {
        return !name.empty() && change.name == name && change.kind != Change::kRemove;
    });
}

void PartialSet::RemovePartialOf(const Change& change) const
{
    std::string path;
    if (Reach(folder_, change.name, path) == 0) {
        const std::string partial = PartialPath(path);
        if (RemoveFile(partial) == EISDIR) {
            RemoveFolder(partial);
        }
    }
}

int PartialSet::ApplyOne(const Change& change, const std::string& setFolder, const SetNames& names, bool* allNamed)
{
    std::string path;
    int error = Reach(setFolder, change.name, path);
    if (error != 0) {
        return error;
    }
    const bool folderName = Admits(names, change.name) == Admitted::kFolder;
    if (change.kind == Change::kRemove) {
        error = RemoveFile(path);
        // A folder name is removed only as a link: a real folder there is
        // the one a replacement made, or no one's to remove.
        return folderName && (error == EISDIR || error == EPERM) ? 0 : error;
    }
    const std::string partial = PartialPath(path);
    EntryKind kind = EntryKind::kFile;
    error = GetEntryKind(partial, kind);
    if (error != 0) {
        return error;
    }
    // Only what a writer completed is ever renamed into the set.
    if (kind != (folderName ? EntryKind::kFolder : EntryKind::kFile)) {
        return kErrorNotRegularFile;
    }
    EntryKind standing = EntryKind::kFile;
    if (folderName && GetEntryKind(path, standing) == 0 && standing == EntryKind::kLink) {
        // rename(2) puts a folder only where no file or link stands.
        error = RemoveFile(path);
    }
    if (error != 0) {
        return error;
    }
    if (change.kind == Change::kReplace) {
        error = RenameEntry(partial, path);
    } else {
        error = RenameNoReplace(partial, path);
        if (error == EEXIST) {
            // Someone else's file took the name meanwhile: it stays.
            if (allNamed != nullptr) {
                *allNamed = false;
            }
            error = RemoveFile(partial);
        }
    }
    // A change in a sub-folder is durable with that folder; the set's own
    // folder is synced once at the end.
    if (error == 0 && change.name.find('/') != std::string::npos) {
        error = SyncFolder(FolderOf(path));
    }
    return error;
}

int PartialSet::Apply(const std::vector<Change>& changes, const std::string& setFolder, const SetNames& names,
                      bool* allNamed)
{
    for (const Change& change : changes) {
        const int error = ApplyOne(change, setFolder, names, allNamed);
        // Done already, by the process that wrote the journal.
        if (error != 0 && error != ENOENT) {
            return error;
        }
    }
    return SyncFolder(setFolder);
}

int PartialSet::EndJournal(const std::string& journal)
{
    const int error = RemoveFile(journal);
    return error == 0 ? SyncFolder(FolderOf(journal)) : error;
}

int PartialSet::Publish(bool* allNamed)
{
    if (allNamed != nullptr) {
        *allNamed = true;
    }
    if (changes_.empty()) {
        return 0;
    }
    // The changes that wait for the rest are listed last, so a journal
    // completed by the next process makes them in the same order.
    std::stable_partition(changes_.begin(), changes_.end(),
                          [](const Change& change) { return change.order == Order::kWithTheRest; });
    std::string text;
    for (const Change& change : changes_) {
        text += std::string(kChangeWords[change.kind]) + " " + change.name + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    // The next process could not read it.
    if (text.size() > kMaxJournalSize) {
        return EFBIG;
    }
    int error = WriteWhole(journal_, text.data(), text.size(), Publication::kReplace);
    if (error != 0) {
        // A journal that may still stand would list partial files that
        // Discard is about to remove.
        unlink(journal_.c_str());
        return error;
    }
    std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    const auto last = std::find_if(changes.begin(), changes.end(),
                                   [](const Change& change) { return change.order == Order::kLast; });
    waiting_.assign(last, changes.end());
    changes.erase(last, changes.end());
    error = Apply(changes, folder_, names_, allNamed);
    if (error == 0 && waiting_.empty()) {
        error = EndJournal(journal_);
    }
    if (error != 0) {
        // The journal stands for the next process, waiting changes included.
        waiting_.clear();
    }
    return error;
}

int PartialSet::Complete()
{
    if (waiting_.empty()) {
        return 0;
    }
    const std::vector<Change> changes = std::move(waiting_);
    waiting_.clear();
    const int error = Apply(changes, folder_, names_, nullptr);
    return error == 0 ? EndJournal(journal_) : error;
}

void PartialSet::Discard()
{
    for (const Change& change : changes_) {
        if (change.kind != Change::kRemove) {
            RemovePartialOf(change);
        }
    }
    changes_.clear();
    waiting_.clear();
}

int PartialSet::ReadJournal(int fd, const std::string& setFolder, const SetNames& names,
                            std::vector<Change>& changes)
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
        const Admitted admitted = Admits(names, name);
        if (kind > Change::kRemove || admitted == Admitted::kNo) {
            return EINVAL;
        }
        // A set reaches its files through real folders of its own folder: a
        // name whose path leads through a link leads elsewhere. A folder
        // that is missing holds nothing left to do.
        std::string path;
        const int reached = Reach(setFolder, name, path);
        if (reached != 0 && reached != ENOENT) {
            return EINVAL;
        }
        // The set renames only partial files its writers completed.
        const EntryKind completed = admitted == Admitted::kFolder ? EntryKind::kFolder : EntryKind::kFile;
        EntryKind entry = completed;
        const int found = kind == Change::kRemove || reached != 0
                              ? ENOENT
                              : GetEntryKind(PartialPath(path), entry);
        if (found == 0 && entry != completed) {
            return EINVAL;
        }
        changes.push_back({name, static_cast<Change::Kind>(kind), Order::kWithTheRest});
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
    const std::string setFolder = FolderOf(journal);
    std::vector<Change> changes;
    error = ReadJournal(file.Get(), setFolder, names, changes);
    file.Reset();
    if (error == 0) {
        error = Apply(changes, setFolder, names, nullptr);
        return error == 0 ? EndJournal(journal) : error;
    }
    unreadable = error;
    error = RenameEntry(journal, journal + kUnreadableJournalSuffix);
    return error == 0 ? SyncFolder(setFolder) : error;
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
