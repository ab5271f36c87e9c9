#pragma once
// The file layer of the foundation library. XFileSpec names a file or a
// folder by a full path ('/' separators, a folder ends in '/') and tests,
// creates and deletes what it names; XFile is an owned file of bytes with an
// optional 1024-byte read window; XFolderIterator walks one folder's entries
// in name order; XFileSet publishes files replaced together. Paths are
// Windows-1252 texts, handed to the system as UTF-8. Failures throw
// XException (XWriteError for a file being written): code errno for system
// failures, 0 for refusals.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/PartialFiles.h"
#include "utility/XString.h"

class XFileSet;
class XProgress;
struct XDateTime;

// A plain record: name points into the record's own path, so copies go
// through SetPath.
class XFileSpec {
public:
    static constexpr int kMaxPath = 260;

    XFileSpec();
    explicit XFileSpec(const char* text);
    XFileSpec(const XFileSpec& other);
    XFileSpec& operator=(const XFileSpec& other);

    // Null gives the empty spec. A '\' becomes '/'. Throws for a
    // path starting with '.' ("No support for relative paths: %s") and for
    // one longer than the buffer holds; the spec is then empty.
    void SetPath(const char* text);
    // Replaces the file name or appends one to a folder; null leaves a
    // folder. The name may take 260 characters less the index of the last
    // '/'; a longer one is refused and the spec is left unchanged.
    void SetName(const char* newName);
    // SetName, then a trailing '/': the result is a folder spec.
    void AppendFolder(const char* folder);
    // Cuts the path after its last '/' but one; false when there is none
    // (the path has then lost its last character) or the path is empty.
    bool ToParent();
    // The folder that holds the file, or the parent of the folder; empty
    // when there is none.
    void GetParent(XFileSpec& parent) const;

    // True when the entry exists, as itself: a dangling link exists.
    bool Exists() const;
    // True when the entry itself is a symbolic link (for a folder spec, the
    // name before its trailing '/').
    bool IsLink() const;
    // Creates the file, or the folder with its missing ancestors. Throws
    // when no ancestor exists or a file cannot be created; folder creation
    // reports nothing (the next use of the folder does).
    void Create() const;
    // False when nothing exists. A file (or link) is unlinked, throwing on
    // failure; a folder loses its contents and then itself, and the result
    // says whether it is gone. Symbolic links are removed, never followed:
    // from the folder's own name down, each sub-folder is emptied through
    // its descriptor (platform::HeldFolder), also one swapped for a link
    // meanwhile.
    bool Delete(XProgress* progress = nullptr) const;
    // Renames the file to target, replacing what target names, and makes the
    // new name durable; throws "Could not rename file ( %d ): %s" (errno in
    // the text, code errno).
    void Rename(const XFileSpec& target) const;
    // Deletes every file and sub-folder of the folder, except sub-folders
    // whose names begin with '.'; below the folder nothing is followed, as
    // in Delete. With a progress object each deleted file
    // is counted, and a cancel there throws.
    void DeleteContents(XProgress* progress = nullptr) const;
    // The name stamped with the current local date and time, any stamp of
    // the current month cut off first: "log_202607.txt" -> "log_20260726140322.txt".
    XString MakeUniqueName() const;
    XString MakeUniqueName(const XDateTime& now) const;

    // Room for the longest folder AppendFolder makes (SetName's room rule
    // admits 261 characters, then the trailing '/') and the terminator.
    char path[kMaxPath + 3];
    char* name;  // the file name inside path; null for a folder

private:
    void LocateName();
};

// Owns its descriptor, read window and write buffer; the destructor closes.
// Positions and sizes are 64-bit. end is the size at open for reading or
// appending, raised by writes past it; position is the logical position of
// reads and writes. Writes gather in the buffer and reach the system when it
// is full, at Flush, Sync or Close, and before a read, seek or size query.
class XFile {
public:
    static constexpr int kModeRead = 1;
    static constexpr int kModeWrite = 2;
    static constexpr int kModeAppend = 4;
    // Writes the file whole: under its partial name (platform::kPartialSuffix)
    // until Commit gives it its name; closed without Commit, it is removed.
    static constexpr int kModeReplace = 8;
    static constexpr std::uint32_t kWindowSize = 1024;
    static constexpr std::size_t kWriteBufferSize = 64 * 1024;
    static constexpr int kSeekBegin = 0;
    static constexpr int kSeekCurrent = 1;
    static constexpr int kSeekEnd = 2;

    XFile();
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // Mode 2 creates or truncates; every other mode creates a missing file
    // empty (reading too); 6 appends; kModeReplace writes the partial file
    // (created or truncated) and leaves the file's own name alone. The
    // file's folders are created first.
    // Only a regular file opens, never through a symbolic link at its name,
    // and a FIFO never blocks. Throws "Can't open non-file: %s" for a folder
    // spec and "Could not open file ( %d ): %s" (errno in the text, code 0),
    // followed by " is a symbolic link" or " is not a regular file" for
    // those refusals and by the system's reason in parentheses for other
    // errors (an XWriteError for a mode that writes); the file is closed
    // after a failure.
    void Open(const XFileSpec& fileSpec, int openMode, bool buffered);
    // Writes what is still buffered, then closes; a write that fails throws
    // as Flush does, the file closed all the same. A file opened with
    // kModeReplace and not committed is removed instead, so the name keeps
    // what it had. The destructor closes without throwing: a writer that
    // must know its bytes arrived closes (or flushes, or commits) itself.
    void Close();
    // For kModeReplace: flushes and syncs the file, closes it and gives it
    // its name, durably. False, with the file removed, when how is
    // kKeepExisting and something stands at the name; other failures throw
    // as Sync does, or "Could not replace file ( %d ): %s (%s)", and remove
    // the file too.
    bool Commit(platform::Publication how = platform::Publication::kReplace);
    // As Commit, but the file, complete on the disk, takes its name with the
    // set (XFileSet::Add): into an open set at its publication, which tells
    // whether a kKeepExisting name was free then; into a set that is not
    // open at once, as Commit.
    bool Commit(XFileSet& set, platform::Publication how = platform::Publication::kReplace);

    // Reads up to count bytes straight from the descriptor; count becomes
    // the number read (less only at the end of the file). Leaves position.
    void ReadRaw(void* buffer, std::uint32_t& count);
    // Reads through the window when there is one (a refill stops at end);
    // count becomes the number delivered and position advances by it.
    void Read(void* buffer, std::uint32_t& count);
    // Moves position back one byte (inside the window, or on the descriptor).
    void StepBack();
    // The next byte without consuming it; 0 at the end of the file.
    char PeekByte();

    // Writes all bytes, through the buffer while the file is open; leaves
    // position and end.
    void WriteRaw(const void* bytes, std::uint32_t count);
    // Writes the text's bytes without terminator; position and end follow.
    void Write(const char* text);
    void Write(const XString& text);
    // Hands the buffered bytes to the system; throws XWriteError "Error
    // writing to file: %s" with errno as the code. Failed or not, the buffer
    // is emptied.
    void Flush();
    // Flushes (failing as Flush does), then forces what was written onto the
    // disk; throws XWriteError "Error flushing file: %s" with errno as the
    // code. Write and flush failures add the system's reason in parentheses
    // ("No space left on device").
    void Sync();

    // The descriptor's offset; throws "Error getting file position: %s".
    std::uint64_t Tell();
    // Moves the descriptor's offset and returns the new one; a failed move
    // leaves it and returns where it stands.
    std::uint64_t Seek(std::int64_t distance, int method);
    void SeekToEnd();
    // The file's size; 0 when the system cannot tell.
    std::uint64_t GetSize();

    const XFileSpec& GetSpec() const { return spec; }
    std::uint64_t GetPosition() const { return position; }
    std::uint64_t GetEnd() const { return end; }
    int GetMode() const { return mode; }
    int GetLastError() const { return lastError; }

protected:
    // WriteRaw, then position advances and end follows it.
    void WriteBytes(const char* bytes, std::uint32_t count);

    platform::FileDescriptor handle;
    XFileSpec spec;
    std::uint64_t end = 0;
    std::uint64_t position = 0;
    std::int32_t mode = 0;
    std::unique_ptr<char[]> readBuffer;
    std::uint64_t bufferStart;  // both all ones when the window is empty
    std::uint64_t bufferEnd;
    std::int32_t lastError = 0;

private:
    void MarkWindowEmpty();
    // Writes straight to the descriptor; throws the write error.
    void WriteOut(const void* bytes, std::size_t count);
    // Syncs and closes the partial file of a kModeReplace file, which then
    // only lacks its name; throws as Commit does, the file removed.
    void CompleteReplacement();

    // Bytes written and not yet handed to the system.
    std::string pending_;
};

// Files replaced together, all in one folder (or sub-folders the names
// admit). A file committed into the open set (XFile::Commit with the set)
// waits whole under its partial name until Publish gives every file of the
// set its name in one step, which a journal in the folder guards: a process
// that ends in the middle leaves the journal, and Resume in the next one
// completes the step. Until then Discard, or the destructor, removes the
// set's partial files.
// A set that is not open changes names at once: Add names the file and
// Remove deletes it when called, and Publish has nothing left to do. Code
// that writes files both in a run and on its own takes a set either way.
class XFileSet {
public:
    XFileSet();
    ~XFileSet();
    XFileSet(const XFileSet&) = delete;
    XFileSet& operator=(const XFileSet&) = delete;

    // Opens an empty set whose journal is the file journal and that holds
    // the files names admits (relative to the journal's folder); an open
    // set is discarded first.
    void Open(const XFileSpec& journal, platform::SetNames names);
    bool IsOpen() const { return set_ != nullptr; }
    // The completed partial file of file takes its name at Publish (true),
    // or at Complete for a kLast change; with the set not open, now,
    // failing as XFile::Commit does (false for a kKeepExisting name that is
    // taken). Throws XException "%s is no file of the set published in %s"
    // for a file the open set does not hold.
    bool Add(const XFileSpec& file, platform::Publication how,
             platform::PartialSet::Order order = platform::PartialSet::Order::kWithTheRest);
    // The entry (of an earlier set) is removed at Publish (or Complete);
    // with the set not open, at once (throwing as XFileSpec::Delete does).
    // Refuses what Add refuses.
    void Remove(const XFileSpec& file, platform::PartialSet::Order order = platform::PartialSet::Order::kWithTheRest);
    // True when the open set gives a file the name of file.
    bool Holds(const XFileSpec& file) const;
    // Publishes the set but its kLast changes; false when a kKeepExisting
    // file found its name taken by then (the other file stays, this one
    // goes). Throws XWriteError "Could not publish the files written in %s
    // (%s)", the reason after the name of a partial file that went missing
    // ("X.tef.partial: No such file or directory"); when no name changed,
    // every name is as it was, else the journal stands and the text says the
    // next run completes the publication.
    bool Publish();
    // Makes the kLast changes, ends the journal and closes the set; throws
    // as Publish does once the journal stands.
    void Complete();
    // Why the folder could not be synced once the journal of the set last
    // published was removed (an errno), or 0. The set stands then: it is no
    // failure of Publish or Complete.
    int UnsyncedEnd() const { return unsyncedEnd_; }
    // Removes the partial files not yet published and closes the set.
    void Discard();
    // Completes the publication the journal at this path records, if there
    // is one; throws XWriteError "Could not complete the publication
    // recorded in %s (%s)" and leaves the journal for the next try. A
    // journal that cannot be read as one of a set holding names is set
    // aside (platform::PartialSet::Resume): the answer is why, else 0.
    static int Resume(const XFileSpec& journal, const platform::SetNames& names);

private:
    // Throws the failure of a publication; missing names the partial file
    // that was gone, if that was the failure.
    [[noreturn]] void ThrowPublicationError(int error, const std::string& missing) const;

    std::unique_ptr<platform::PartialSet> set_;
    XFileSpec journal_;
    XFileSpec folder_;
    int unsyncedEnd_ = 0;
};

// Lists one folder once, at First, sorted by name; the listing stands for
// the search handle and is released when Next runs out or the iterator goes.
class XFolderIterator {
public:
    static constexpr int kFiles = 0x01;  // files come always; callers say so
    static constexpr int kFolders = 0x10;
    static constexpr int kAttributeFolder = 0x10;
    static constexpr int kAttributeNormal = 0x80;

    XFolderIterator(const char* pattern, const XFileSpec& folder, int flags);

    void BuildSearchPath();
    // The first entry: a file as a file spec, a sub-folder (only
    // with kFolders, never one starting with '.') as a folder spec.
    // Links are delivered as files. False when there is none or the folder
    // cannot be listed; throws "XString::WinToWChar error" when the search
    // path reaches the path limit.
    bool First(XFileSpec& entry);
    // The next entry, with kAttributeFolder or kAttributeNormal.
    bool Next(XFileSpec& entry, int* attributes = nullptr);

private:
    bool Deliver(XFileSpec& entry, int* attributes);

    XFileSpec folder;
    XString pattern;
    XString searchPath;
    int flags;
    std::vector<platform::FolderEntry> entries;
    std::size_t nextEntry = 0;
};
