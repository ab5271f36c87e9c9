#pragma once
// Files that replace others without a reader ever meeting half of one: each
// is written whole under a partial name (its own name and a suffix, in the
// same folder), synced, and only then renamed onto its name. A set of such
// files can take their names together (PartialSet), and a small file can be
// written ahead and named later without room on the disk (ReservedFile).
// Paths are UTF-8. Nothing here throws: each call returns 0 or an errno.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

class HeldFolder;

// The suffix of a file's partial name.
constexpr char kPartialSuffix[] = ".partial";
// The suffix of a ReservedFile's reserve name.
constexpr char kReservedSuffix[] = ".reserved";

// Opens the partial file of path for writing, created or truncated. The
// refusals of OpenFile apply to both names: a link, FIFO or folder at path
// is never replaced.
int OpenPartial(const std::string& path, FileDescriptor& out);

enum class Publication {
    kReplace,       // whatever stands at the name is replaced
    kKeepExisting,  // fails with EEXIST when anything stands at the name
};

// Syncs the partial file and closes it, so it is whole on the disk and only
// its name is missing. On failure the partial file is removed.
int CompletePartial(FileDescriptor& file, const std::string& path);
// Gives the completed partial file of path the name path and makes the new
// name durable. On failure the partial file is removed; a kKeepExisting
// file whose name could not be made durable is removed again, so the name
// stays free.
int PublishCompleted(const std::string& path, Publication how);
// CompletePartial, then PublishCompleted; the descriptor is closed after.
int PublishPartial(FileDescriptor& file, const std::string& path, Publication how);
// The steps above for bytes at hand: the file at path then holds exactly
// them, or is as it was.
int WriteWhole(const std::string& path, const void* bytes, std::size_t count, Publication how);
// Closes the descriptor and removes the partial file of path.
void DiscardPartial(FileDescriptor& file, const std::string& path);
// Removes the partial files in folder, which only a process that ended
// before completing them leaves; the first failure is returned.
int RemovePartialFiles(const std::string& folder);

// The files a set may hold and a journal may list: wildcard patterns of
// names relative to the journal's folder (WildcardMatch: '*' and '?', letter
// case ignored). A pattern with a '/' names a file of a sub-folder, matched
// part by part, so '*' never stands for a '/' and no part may be "." or "..".
// A pattern ending in '/' names a folder: removed only where it is a link,
// replaced whole by a real folder standing at its partial name (a link at
// the name goes first).
using SetNames = std::vector<std::string>;

// The largest journal Publish writes and Resume reads: far more than a set
// with tens of thousands of files needs.
constexpr std::size_t kMaxJournalSize = 4u << 20;
// What Resume adds to the name of a journal it cannot read.
constexpr char kUnreadableJournalSuffix[] = ".unreadable";

// Completed partial files of one folder (and sub-folders its names admit)
// that take their names in one step a crash cannot cut: Publish first
// writes the journal, a file in that folder listing every change, then
// renames and removes, then removes the journal. A process that ends in the
// middle leaves the journal, and Resume in the next process completes the
// changes it lists. Until Publish has written the journal, Discard (or the
// destructor) removes the partial files; after that they belong to the
// journal. Every change acts on an entry of the journal's folder or of a
// real folder below it, reached as HeldFolder reaches it: a folder swapped
// for a link meanwhile sends no change elsewhere. A journal is trusted only
// as far as a set could have written it: it names entries the set's names
// admit, through real folders, it is no larger than kMaxJournalSize, and
// only a regular file (or, for a folder name, a real folder) is ever
// renamed.
class PartialSet {
public:
    // When a change is made at the publication: with the rest, or after
    // them, by Complete (a database that must be closed first).
    enum class Order { kWithTheRest, kLast };

    // journal: the path of the journal; names: what the set may hold.
    PartialSet(std::string journal, SetNames names);
    ~PartialSet() { Discard(); }
    PartialSet(const PartialSet&) = delete;
    PartialSet& operator=(const PartialSet&) = delete;

    // The completed partial file of path takes the name path when the set
    // is published. A later change of the same name replaces this one.
    // EINVAL, with nothing changed, for a path outside the journal's folder
    // or a name the set does not hold.
    int Add(const std::string& path, Publication how, Order order = Order::kWithTheRest);
    // The entry at path (one left by an earlier set) is removed when the
    // set is published; a partial file of that name goes now. Refuses what
    // Add refuses.
    int Remove(const std::string& path, Order order = Order::kWithTheRest);
    bool IsEmpty() const { return changes_.empty(); }
    // True when a completed partial file takes the name path.
    bool Holds(const std::string& path) const;
    // Writes the journal and makes every change but the last ones; 0, or
    // the first failure. A failure before the journal is durable leaves
    // every name as it was, and so does a completed partial file of the
    // set found missing before the first change (the journal goes again);
    // a failure after it leaves the journal, for the next process, also
    // ENOENT where a partial file went missing meanwhile: here no change is
    // taken as made already. allNamed, when given, tells whether every
    // kKeepExisting file took its name: one whose name another file held
    // meanwhile is removed, and that file stays. Without last changes the
    // journal goes at once.
    int Publish(bool* allNamed = nullptr);
    // Makes the last changes and removes the journal; 0, or the first
    // failure (the journal then stays). Nothing when there are none.
    int Complete();
    // Once the journal is removed the set is published, and Publish or
    // Complete answers 0: a failure to sync the folder after the removal
    // is only kept here (else 0). The removal may then be lost in a crash,
    // and the journal, all of whose changes are made, completed again.
    int UnsyncedEnd() const { return unsyncedEnd_; }
    // The partial file (its name in the set) whose absence failed the last
    // Publish or Complete with ENOENT; empty otherwise.
    const std::string& MissingPartial() const { return missing_; }
    // Removes the partial files not yet handed to a journal.
    void Discard();
    // Completes the changes a journal at this path lists, if there is one,
    // and removes it; 0, or the first failure (the journal then stays). A
    // journal that is a regular file but cannot be read as one of a set
    // holding names (cut short, too large, naming an entry the set does not
    // hold or one reached through a link, a partial file that is not what
    // a writer completes, unreadable bytes) is set aside instead: nothing
    // it lists is done, it takes its name plus kUnreadableJournalSuffix,
    // and unreadable is set to why.
    static int Resume(const std::string& journal, const SetNames& names, int& unreadable);

private:
    struct Change {
        std::string name;  // relative to the journal's folder
        enum Kind { kReplace, kKeepExisting, kRemove } kind;
        Order order;
    };

    // The name of path relative to the journal's folder, or "" when the set
    // may not hold it.
    std::string NameInSet(const std::string& path) const;
    // Removes the partial file (or empty partial folder) of the change.
    void RemovePartialOf(const Change& change) const;
    // Reads the changes of the open journal file: 0, or why it is no
    // journal of a set holding names in setFolder.
    static int ReadJournal(int fd, const HeldFolder& setFolder, const SetNames& names, std::vector<Change>& changes);
    // 0 when the completed partial file (or folder) of the change stands in
    // setFolder; ENOENT when it is missing, kErrorNotRegularFile when
    // something else stands there.
    static int CompletedPartial(const Change& change, const HeldFolder& setFolder, const SetNames& names);
    // Makes one change in setFolder; ENOENT when the partial file of a
    // replacement is missing (a removal of nothing is made).
    static int ApplyOne(const Change& change, const HeldFolder& setFolder, const SetNames& names, bool* allNamed);
    // Makes the changes, stopping at the first failure, and syncs the
    // folder. allNamed as for Publish. missing: null for a journal resumed
    // after its process ended, whose missing partial files were named
    // already; otherwise a missing one fails, named there.
    static int Apply(const std::vector<Change>& changes, const HeldFolder& setFolder, const SetNames& names,
                     bool* allNamed, std::string* missing);
    // Removes the journal that listed changes made and syncs its folder:
    // the removal's failure, or 0; the sync's failure goes into unsynced.
    static int EndJournal(const std::string& journal, int& unsynced);

    std::string journal_;
    std::string folder_;
    SetNames names_;
    std::vector<Change> changes_;
    // The last changes of a publication, made by Complete.
    std::vector<Change> waiting_;
    std::string missing_;
    int unsyncedEnd_ = 0;
};

// A small file written now, when there is room, and given its name later,
// when the disk may be full. Its bytes wait in an unnamed file of the
// folder (O_TMPFILE), which goes with the descriptor if it never gets a
// name; where the file system has no unnamed files (network shares, vfat),
// under the file's reserve name (its own name and kReservedSuffix), which
// goes with the object.
class ReservedFile {
public:
    ReservedFile() = default;
    ~ReservedFile() { Discard(); }
    ReservedFile(const ReservedFile&) = delete;
    ReservedFile& operator=(const ReservedFile&) = delete;

    // Writes the bytes for the file at path and syncs them; a reservation
    // held before is dropped.
    int Reserve(const std::string& path, const void* bytes, std::size_t count);
    bool IsReserved() const { return file_.IsOpen(); }
    // Gives the reserved bytes their name, replacing what stands there,
    // durably; the reservation is used up.
    int Publish();

private:
    void Discard();

    FileDescriptor file_;
    std::string path_;     // the name the bytes take
    std::string reserve_;  // the reserve name, where the bytes have one
};

}  // namespace platform
