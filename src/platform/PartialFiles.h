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

// Completed partial files of one folder that take their names in one step
// a crash cannot cut: Publish first writes the journal, a file in the same
// folder listing every change, then renames and removes, then removes the
// journal. A process that ends in the middle leaves the journal, and
// Resume in the next process completes the changes it lists. Until Publish
// has written the journal, Discard (or the destructor) removes the partial
// files; after that they belong to the journal.
class PartialSet {
public:
    // journal: the path of the journal, in the folder of every file of the
    // set.
    explicit PartialSet(std::string journal);
    ~PartialSet() { Discard(); }
    PartialSet(const PartialSet&) = delete;
    PartialSet& operator=(const PartialSet&) = delete;

    // The completed partial file of path takes the name path when the set
    // is published. A later change of the same name replaces this one.
    void Add(const std::string& path, Publication how);
    // The file at path (one left by an earlier set) is removed when the set
    // is published; a partial file of that name goes now.
    void Remove(const std::string& path);
    bool IsEmpty() const { return changes_.empty(); }
    // Publishes every change; 0, or the first failure. A failure before the
    // journal is durable leaves every name as it was.
    int Publish();
    // Removes the partial files not yet handed to a journal.
    void Discard();
    // Completes the changes a journal at this path lists, if there is one,
    // and removes it; 0, or the first failure (the journal then stays).
    static int Resume(const std::string& journal);

private:
    struct Change {
        std::string name;  // in the journal's folder
        enum Kind { kReplace, kKeepExisting, kRemove } kind;
    };

    // Makes the changes in folder, stopping at the first failure, then
    // removes the journal that lists them.
    static int Apply(const std::vector<Change>& changes, const std::string& folder, const std::string& journal);

    std::string journal_;
    std::string folder_;
    std::vector<Change> changes_;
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
