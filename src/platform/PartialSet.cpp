// platform::PartialSet: the journal of a set of files that take their names
// together, and the changes it lists, each made in the folder that holds
// its entry, held as HeldFolder holds it.
#include "platform/PartialFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <unistd.h>

#include "platform/HeldFolder.h"

namespace platform {
namespace {

const char kJournalEnd[] = "end";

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

// The folder of the set that holds the entry name, opened below the set's
// folder without following a link, and the entry's name in it: ENOENT when
// a folder of the name is missing, ELOOP or ENOTDIR when one is a link or
// no folder.
int Reach(const HeldFolder& setFolder, const std::string& name, HeldFolder& folder, std::string& entry)
{
    const std::string::size_type slash = name.rfind('/');
    entry = name.substr(slash == std::string::npos ? 0 : slash + 1);
    return folder.Open(setFolder, slash == std::string::npos ? std::string() : name.substr(0, slash));
}

}  // namespace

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
    const HeldFolder setFolder(folder_);
    HeldFolder folder;
    std::string entry;
    if (Reach(setFolder, change.name, folder, entry) == 0) {
        const std::string partial = entry + kPartialSuffix;
        if (folder.RemoveFile(partial) == EISDIR) {
            folder.RemoveFolder(partial);
        }
    }
}

int PartialSet::CompletedPartial(const Change& change, const HeldFolder& setFolder, const SetNames& names)
{
    HeldFolder folder;
    std::string entry;
    int error = Reach(setFolder, change.name, folder, entry);
    EntryKind kind = EntryKind::kFile;
    if (error == 0) {
        error = folder.KindOf(entry + kPartialSuffix, kind);
    }
    if (error != 0) {
        return error;
    }
    // Only what a writer completed is ever renamed into the set.
    const bool folderName = Admits(names, change.name) == Admitted::kFolder;
    return kind == (folderName ? EntryKind::kFolder : EntryKind::kFile) ? 0 : kErrorNotRegularFile;
}

int PartialSet::ApplyOne(const Change& change, const HeldFolder& setFolder, const SetNames& names, bool* allNamed)
{
    HeldFolder folder;
    std::string entry;
    int error = Reach(setFolder, change.name, folder, entry);
    const bool folderName = Admits(names, change.name) == Admitted::kFolder;
    if (change.kind == Change::kRemove) {
        error = error == 0 ? folder.RemoveFile(entry) : error;
        // Nothing there is nothing to remove. A folder name is removed only
        // as a link: a real folder there is the one a replacement made, or
        // no one's to remove.
        return error == ENOENT || (folderName && (error == EISDIR || error == EPERM)) ? 0 : error;
    }
    if (error == 0) {
        error = CompletedPartial(change, setFolder, names);
    }
    if (error != 0) {
        return error;
    }
    const std::string partial = entry + kPartialSuffix;
    EntryKind standing = EntryKind::kFile;
    if (folderName && folder.KindOf(entry, standing) == 0 && standing == EntryKind::kLink) {
        // rename(2) puts a folder only where no file or link stands.
        error = folder.RemoveFile(entry);
    }
    if (error != 0 && error != ENOENT) {
        return error;
    }
    if (change.kind == Change::kReplace) {
        error = folder.Rename(partial, entry);
    } else {
        error = folder.RenameNoReplace(partial, entry);
        if (error == EEXIST) {
            // Someone else's file took the name meanwhile: it stays.
            if (allNamed != nullptr) {
                *allNamed = false;
            }
            error = folder.RemoveFile(partial);
        }
    }
    // A change in a sub-folder is durable with that folder; the set's own
    // folder is synced once at the end.
    if (error == 0 && change.name.find('/') != std::string::npos) {
        error = folder.Sync();
    }
    return error;
}

int PartialSet::Apply(const std::vector<Change>& changes, const HeldFolder& setFolder, const SetNames& names,
                      bool* allNamed, std::string* missing)
{
    for (const Change& change : changes) {
        const int error = ApplyOne(change, setFolder, names, allNamed);
        if (error == ENOENT && missing == nullptr) {
            // Done already, by the process that wrote the journal.
            continue;
        }
        if (error != 0) {
            if (error == ENOENT) {
                *missing = change.name + kPartialSuffix;
            }
            return error;
        }
    }
    return setFolder.Sync();
}

int PartialSet::EndJournal(const std::string& journal, int& unsynced)
{
    const int error = RemoveFile(journal);
    unsynced = error == 0 ? SyncFolder(FolderOf(journal)) : 0;
    return error;
}

int PartialSet::Publish(bool* allNamed)
{
    missing_.clear();
    unsyncedEnd_ = 0;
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
        RemoveFile(journal_);
        return error;
    }
    const HeldFolder setFolder(folder_);
    // A file of the set taken away before any change was made fails the
    // publication with the earlier set as it was: the journal goes, and
    // the partial files are Discard's again.
    for (const Change& change : changes_) {
        error = change.kind == Change::kRemove ? 0 : CompletedPartial(change, setFolder, names_);
        if (error != 0) {
            if (error == ENOENT) {
                missing_ = change.name + kPartialSuffix;
            }
            int unsynced = 0;
            if (EndJournal(journal_, unsynced) != 0 || unsynced != 0) {
                changes_.clear();
            }
            return error;
        }
    }
    std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    const auto last = std::find_if(changes.begin(), changes.end(),
                                   [](const Change& change) { return change.order == Order::kLast; });
    waiting_.assign(last, changes.end());
    changes.erase(last, changes.end());
    error = Apply(changes, setFolder, names_, allNamed, &missing_);
    if (error == 0 && waiting_.empty()) {
        error = EndJournal(journal_, unsyncedEnd_);
    }
    if (error != 0) {
        // The journal stands for the next process, waiting changes included.
        waiting_.clear();
    }
    return error;
}

int PartialSet::Complete()
{
    missing_.clear();
    if (waiting_.empty()) {
        return 0;
    }
    unsyncedEnd_ = 0;
    const std::vector<Change> changes = std::move(waiting_);
    waiting_.clear();
    const int error = Apply(changes, HeldFolder(folder_), names_, nullptr, &missing_);
    return error == 0 ? EndJournal(journal_, unsyncedEnd_) : error;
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

int PartialSet::ReadJournal(int fd, const HeldFolder& setFolder, const SetNames& names,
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
        HeldFolder folder;
        std::string entry;
        const int reached = Reach(setFolder, name, folder, entry);
        if (reached != 0 && reached != ENOENT) {
            return EINVAL;
        }
        // The set renames only partial files its writers completed.
        const EntryKind completed = admitted == Admitted::kFolder ? EntryKind::kFolder : EntryKind::kFile;
        EntryKind partial = completed;
        const int found = kind == Change::kRemove || reached != 0
                              ? ENOENT
                              : folder.KindOf(entry + kPartialSuffix, partial);
        if (found == 0 && partial != completed) {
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
    const HeldFolder setFolder(FolderOf(journal));
    std::vector<Change> changes;
    error = ReadJournal(file.Get(), setFolder, names, changes);
    file.Reset();
    if (error == 0) {
        error = Apply(changes, setFolder, names, nullptr, nullptr);
        // A removal the folder could not make durable is undone only by a
        // crash, which leaves a journal whose changes are all made.
        int unsynced = 0;
        return error == 0 ? EndJournal(journal, unsynced) : error;
    }
    unreadable = error;
    error = RenameEntry(journal, journal + kUnreadableJournalSuffix);
    return error == 0 ? setFolder.Sync() : error;
}

}  // namespace platform
