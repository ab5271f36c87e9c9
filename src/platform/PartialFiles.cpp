#include "platform/PartialFiles.h"

#include <cerrno>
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

int ReadWholeFile(const std::string& path, std::string& out)
{
    FileDescriptor file;
    int error = OpenFile(path, true, false, OpenCreation::kOpenExisting, file);
    std::int64_t size = 0;
    if (error == 0) {
        error = FileSize(file.Get(), size);
    }
    if (error != 0) {
        return error;
    }
    out.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    error = ReadFully(file.Get(), out.data(), out.size(), done);
    out.resize(done);
    return error;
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

PartialSet::PartialSet(std::string journal) : journal_(std::move(journal)), folder_(FolderOf(journal_)) {}

void PartialSet::Add(const std::string& path, Publication how)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    for (auto it = changes_.begin(); it != changes_.end(); ++it) {
        if (it->name == name) {
            changes_.erase(it);
            break;
        }
    }
    changes_.push_back({name, how == Publication::kReplace ? Change::kReplace : Change::kKeepExisting});
}

void PartialSet::Remove(const std::string& path)
{
    Add(path, Publication::kReplace);
    changes_.back().kind = Change::kRemove;
    unlink(PartialPath(path).c_str());
}

int PartialSet::Apply(const std::vector<Change>& changes, const std::string& folder, const std::string& journal)
{
    for (const Change& change : changes) {
        const std::string path = folder + "/" + change.name;
        const std::string partial = PartialPath(path);
        int error = 0;
        if (change.kind == Change::kRemove) {
            error = RemoveFile(path);
        } else if (change.kind == Change::kReplace) {
            error = RenameEntry(partial, path);
        } else {
            error = RenameNoReplace(partial, path);
            // Someone else's file took the name meanwhile: it stays.
            if (error == EEXIST) {
                error = RemoveFile(partial);
            }
        }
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

int PartialSet::Publish()
{
    if (changes_.empty()) {
        return 0;
    }
    std::string text;
    for (const Change& change : changes_) {
        if (change.name.find('\n') != std::string::npos) {
            return EINVAL;
        }
        text += std::string(kChangeWords[change.kind]) + " " + change.name + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    const int error = WriteWhole(journal_, text.data(), text.size(), Publication::kReplace);
    if (error != 0) {
        // A journal that may still stand would list partial files that
        // Discard is about to remove.
        unlink(journal_.c_str());
        return error;
    }
    const std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    return Apply(changes, folder_, journal_);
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

int PartialSet::Resume(const std::string& journal)
{
    std::string text;
    const int error = ReadWholeFile(journal, text);
    if (error == ENOENT) {
        return 0;
    }
    if (error != 0) {
        return error;
    }
    std::vector<Change> changes;
    std::string::size_type start = 0;
    bool ended = false;
    while (!ended && start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ended = line == kJournalEnd;
        if (ended) {
            continue;
        }
        const std::string::size_type blank = line.find(' ');
        if (blank == std::string::npos) {
            return EINVAL;
        }
        const std::string word = line.substr(0, blank);
        const std::string name = line.substr(blank + 1);
        int kind = 0;
        while (kind <= Change::kRemove && word != kChangeWords[kind]) {
            ++kind;
        }
        if (kind > Change::kRemove || name.empty() || name.find('/') != std::string::npos) {
            return EINVAL;
        }
        changes.push_back({name, static_cast<Change::Kind>(kind)});
    }
    // Written whole before any change was made: one without its end was
    // never the journal of a publication.
    if (!ended) {
        return EINVAL;
    }
    return Apply(changes, FolderOf(journal), journal);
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
