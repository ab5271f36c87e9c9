/*
 * Exercises the file layer against real sockets, files, folders and links. The calls return 0 or
 * an errno value and hand results back through reference arguments, so the tests often preset
 * those arguments to a wrong value to prove they were written. Steps within a test build on each
 * other: a later expectation often depends on what an earlier call left on disk.
 */
#include "platform/Files.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::FileDescriptor;
using platform::FolderEntry;
using platform::OpenCreation;

// Each read of a SOCK_SEQPACKET socket returns at most one message, so the
// messages force ReadFully through short reads.
TEST(Files, ReadFullyCollectsShortReadsUntilTheEnd)
{
    int pair[2];
    // SOCK_SEQPACKET keeps message borders, which a stream socket would not: "abc" and "def"
    // cannot arrive in one read.
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair));
    FileDescriptor reader;
    reader.Reset(pair[0]);
    {
        // The writer lives in its own block so that its end is closed before the reading starts;
        // with it open, the second ReadFully would wait for more data instead of meeting the end.
        FileDescriptor writer;
        writer.Reset(pair[1]);
        ASSERT_EQ(0, platform::WriteFully(writer.Get(), "abc", 3));
        ASSERT_EQ(0, platform::WriteFully(writer.Get(), "def", 3));
        ASSERT_EQ(0, platform::WriteFully(writer.Get(), "g", 1));
    }
    char buffer[16] = {};
    std::size_t done = 0;
    // Six bytes take two messages of three, so a single read would stop at "abc".
    ASSERT_EQ(0, platform::ReadFully(reader.Get(), buffer, 6, done));
    EXPECT_EQ(6u, done);
    EXPECT_EQ("abcdef", std::string(buffer, done));
    // Asks for 16 bytes and gets 1: reaching the end early is success, and done holds the count of
    // this call, not a running total of 7.
    ASSERT_EQ(0, platform::ReadFully(reader.Get(), buffer, sizeof buffer, done));
    EXPECT_EQ("g", std::string(buffer, done));
}

TEST(Files, ReadFullyReportsErrno)
{
    char byte = 0;
    // Starts at 1 so that the 0 expected below shows that a failed read resets the count.
    std::size_t done = 1;
    EXPECT_EQ(EBADF, platform::ReadFully(-1, &byte, 1, done));
    EXPECT_EQ(0u, done);
}

struct WildcardCase {
    const char* name;
    const char* pattern;
    const char* entry;
    bool matches;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.name; }

class FilesWildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(FilesWildcard, MatchesAsWindowsDoes)
{
    EXPECT_EQ(GetParam().matches, platform::WildcardMatch(GetParam().pattern, GetParam().entry));
}

// The rules differ from a POSIX glob: case is ignored, "*.*" also takes a name without a dot, and
// brackets and backslashes stand for themselves. A question mark needs exactly one character, so
// "a?c" takes "ABC" but not "ac".
const WildcardCase kWildcardCases[] = {
    {"ExtensionIgnoresCase", "*.tdu", "Update 20260315101500.TDU", true},
    {"PatternCaseIgnored", "*.TDU", "a.tdu", true},
    {"OtherExtension", "*.tdu", "c.tef", false},
    {"ExtensionMustEnd", "*.tdu", "a.tdu.bak", false},
    {"StarDotStarTakesNameWithoutDot", "*.*", "README", true},
    {"StarDotStarTakesDotName", "*.*", ".hidden", true},
    {"Prefix", "AATP*", "aatp_folder", true},
    {"PrefixMismatch", "AATP*", "AATD1", false},
    {"QuestionMarkIsOneCharacter", "a?c", "ABC", true},
    {"QuestionMarkNeedsACharacter", "a?c", "ac", false},
    {"BracketIsLiteral", "[ab]*", "[ab]x", true},
    {"BracketIsNoSet", "[ab]*", "a", false},
    {"BackslashIsLiteral", "a\\b", "a\\b", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilesWildcard, ::testing::ValuesIn(kWildcardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// filter.
std::vector<std::string> Names(const std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(Files, ListFolderSortsByNameBytesAndFilters)
{
    ScopedTempDir dir;
    // Mixed case tells byte order from alphabetical order: "C" is 0x43 and "a" is 0x61, so C.txt
    // comes before a.TXT. The names "a" and "x.dat" must fall to the filter.
    for (const char* name : {"b.txt", "a.TXT", "C.txt", "a", "x.dat"}) {
        WriteFileBytes(dir / name, "");
    }
    // A folder whose name fits the pattern is listed like a file and differs only in its kind.
    fs::create_directory(dir / "sub.txt");
    std::vector<FolderEntry> entries;
    ASSERT_EQ(0, platform::ListFolder(dir.Path(), "*.txt", entries));
    EXPECT_EQ((std::vector<std::string>{"C.txt", "a.TXT", "b.txt", "sub.txt"}), Names(entries));
    EXPECT_EQ(EntryKind::kFile, entries[0].kind);
    EXPECT_EQ(EntryKind::kFolder, entries[3].kind);

    // Reuses the filled vector: 6 entries, the five files and the folder, show that the earlier 4
    // were replaced and not added to.
    ASSERT_EQ(0, platform::ListFolder(dir.Path(), "*.*", entries));
    EXPECT_EQ(6u, entries.size()) << "every name, and never . or ..";
}

TEST(Files, ListFolderReportsSymbolicLinksAsLinks)
{
    ScopedTempDir dir;
    fs::create_directory(dir / "target");
    fs::create_directory_symlink(dir / "target", dir / "folderLink");
    // The target does not exist, so a listing that followed links could not tell the kind of this
    // entry.
    fs::create_symlink(dir / "missing", dir / "dangling");
    std::vector<FolderEntry> entries;
    ASSERT_EQ(0, platform::ListFolder(dir.Path(), "*", entries));
    // Must stop the test on a mismatch, because the lines below index three entries.
    ASSERT_EQ((std::vector<std::string>{"dangling", "folderLink", "target"}), Names(entries));
    EXPECT_EQ(EntryKind::kLink, entries[0].kind);
    EXPECT_EQ(EntryKind::kLink, entries[1].kind);
    EXPECT_EQ(EntryKind::kFolder, entries[2].kind);

    EntryKind kind = EntryKind::kOther;
    ASSERT_EQ(0, platform::GetEntryKind(dir / "folderLink", kind));
    EXPECT_EQ(EntryKind::kLink, kind);
    // Removing the link must leave the folder it points to, which the next line checks.
    EXPECT_EQ(0, platform::RemoveFile(dir / "folderLink"));
    EXPECT_TRUE(fs::is_directory(dir / "target"));
}

TEST(Files, ListFolderOfMissingFolderFailsEmpty)
{
    ScopedTempDir dir;
    // The stale entry shows that a failed listing empties the vector rather than leaving old names
    // in it.
    std::vector<FolderEntry> entries{{"stale", EntryKind::kFile}};
    EXPECT_EQ(ENOENT, platform::ListFolder(dir / "missing", "*.*", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Files, OpenCreationModes)
{
    ScopedTempDir dir;
    const std::string path = dir / "f";
    FileDescriptor file;
    ASSERT_EQ(0, platform::OpenFile(path, false, true, OpenCreation::kCreateNew, file));
    ASSERT_EQ(0, platform::WriteFully(file.Get(), "hello", 5));
    // The file exists by now, so kCreateNew must refuse it and leave its five bytes for the next
    // step.
    EXPECT_EQ(EEXIST, platform::OpenFile(path, false, true, OpenCreation::kCreateNew, file));

    // kOpenAlways keeps the content of an existing file, hence size 5; kCreateAlways further down
    // cuts it to 0.
    ASSERT_EQ(0, platform::OpenFile(path, true, false, OpenCreation::kOpenAlways, file));
    std::int64_t size = 0;
    ASSERT_EQ(0, platform::FileSize(file.Get(), size));
    EXPECT_EQ(5, size);

    ASSERT_EQ(0, platform::OpenFile(path, false, true, OpenCreation::kCreateAlways, file));
    ASSERT_EQ(0, platform::FileSize(file.Get(), size));
    EXPECT_EQ(0, size);
}

TEST(Files, PositionsAndSizesAre64Bit)
{
    ScopedTempDir dir;
    FileDescriptor file;
    ASSERT_EQ(0, platform::OpenFile(dir / "sparse", true, true, OpenCreation::kCreateAlways,
                                    file));
    // 5 << 30 is 5368709120, beyond 32 bits; an offset cut to 32 bits would come out as
    // 1073741824. The braces make the shift itself 64-bit.
    const std::int64_t far = std::int64_t{5} << 30;
    std::int64_t position = 0;
    ASSERT_EQ(0, platform::Seek(file.Get(), far, platform::SeekFrom::kBegin, position));
    EXPECT_EQ(far, position);
    // Seeking past the end does not grow a file; this one byte does, to far + 1, and the gap
    // before it needs no disk space where sparse files are supported.
    ASSERT_EQ(0, platform::WriteFully(file.Get(), "x", 1));
    ASSERT_EQ(0, platform::Tell(file.Get(), position));
    EXPECT_EQ(far + 1, position);
    std::int64_t size = 0;
    ASSERT_EQ(0, platform::FileSize(file.Get(), size));
    EXPECT_EQ(far + 1, size);
    EXPECT_EQ(0, platform::SyncFile(file.Get()));
    // A position before the start of the file is refused with an error, not clamped to 0.
    EXPECT_EQ(EINVAL, platform::Seek(file.Get(), -1, platform::SeekFrom::kBegin, position));
}

TEST(Files, FolderAndRenameOperations)
{
    ScopedTempDir dir;
    EXPECT_EQ(0, platform::MakeFolder(dir / "sub"));
    EXPECT_EQ(EEXIST, platform::MakeFolder(dir / "sub"));
    WriteFileBytes(dir / "sub/tmp", "data");
    EXPECT_EQ(0, platform::RenameEntry(dir / "sub/tmp", dir / "sub/final"));
    EXPECT_EQ("data", ReadFileBytes(dir / "sub/final"));
    // The folder still holds "final", so removal fails and nothing in it is deleted; it succeeds
    // at the end, once the file is gone.
    EXPECT_EQ(ENOTEMPTY, platform::RemoveFolder(dir / "sub"));
    EXPECT_EQ(0, platform::RemoveFile(dir / "sub/final"));
    // A second removal reports the missing file instead of passing as already done.
    EXPECT_EQ(ENOENT, platform::RemoveFile(dir / "sub/final"));
    EXPECT_EQ(0, platform::RemoveFolder(dir / "sub"));
}

}  // namespace
