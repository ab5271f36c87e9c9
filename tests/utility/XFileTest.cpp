/*
 * Exercises XFile against real files in a temporary folder: opening in each mode, the 1024-byte
 * read window, the write buffer, replacing a file through a partial one, and the errors each step
 * reports. Contents are compared with a generated pattern or with what a second reader finds on
 * disk, and system calls are counted where the kernel allows it. Cases that could block, or that
 * change limits of the whole process, run in a child process whose exit code carries the verdict.
 */
#include "utility/XFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

namespace fs = std::filesystem;

// 3000 bytes that differ from their neighbours.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Since 7 is odd, any 256 neighbouring bytes all differ. Adding i / 256 shifts each
        // further block, so data taken from the wrong window shows up: byte 0 is 0 and byte 1024
        // is 7168 + 4, cut to 4, where without the shift both would be 0.
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

// The read or write system calls this thread has made, from the kernel's
// accounting; -1 when the kernel does not tell.
long long ThreadCalls(const std::string& counter)
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long long value = 0;
    // Each line is a key and a number, and the key keeps its colon because the split is at white
    // space. If the file cannot be opened, the loop never runs and -1 is returned.
    while (io >> key >> value) {
        if (key == counter) {
            return value;
        }
    }
    return -1;
}

long long ThreadReadCalls()
{
    return ThreadCalls("syscr:");
}

long long ThreadWriteCalls()
{
    return ThreadCalls("syscw:");
}

class XFileTest : public ::testing::Test {
protected:
    XFileSpec Spec(const std::string& relative) const
    {
        return XFileSpec((dir / relative).c_str());
    }

    std::string ReadBuffered(XFile& file, std::uint32_t count)
    {
        std::string bytes(count, '\0');
        // The count goes in as the bytes wanted and comes back as the bytes delivered, so the
        // resize trims a short read at the end of the file.
        file.Read(bytes.data(), count);
        bytes.resize(count);
        return bytes;
    }

    ScopedTempDir dir;
};

TEST_F(XFileTest, OpenForReadingCreatesAMissingFileAndItsFolders)
{
    XFile file;
    file.Open(Spec("a/b/missing.txt"), XFile::kModeRead, true);
    EXPECT_TRUE(fs::is_regular_file(dir / "a/b/missing.txt"));
    EXPECT_EQ(0u, file.GetEnd());
    char byte = 'x';
    std::uint32_t count = 1;
    file.Read(&byte, count);
    EXPECT_EQ(0u, count);
    // At the end of the file PeekByte returns 0, which looks the same as a zero byte in the data;
    // only the count from Read tells them apart.
    EXPECT_EQ(0, file.PeekByte());
    EXPECT_EQ(0u, file.GetPosition());
}

TEST_F(XFileTest, OpenRefusesFolderSpecifications)
{
    XFile file;
    try {
        file.Open(Spec("sub/"), XFile::kModeRead, true);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Can't open non-file: " + dir.Path() + "sub/", e.what());
        EXPECT_EQ(0, e.Code());
    }
    // The refusal comes before any folder is created, even though opening a file in read mode
    // would create missing ones.
    EXPECT_FALSE(fs::exists(dir / "sub"));
}

TEST_F(XFileTest, OpenFailureCarriesErrnoInTheText)
{
    fs::create_directory(dir / "folder");
    XFile file;
    try {
        // Write mode is what provokes the failure, since Linux lets a folder be opened for
        // reading. The errno appears in the text and in GetLastError, while Code stays 0.
        file.Open(Spec("folder"), XFile::kModeWrite, false);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Could not open file ( " + std::to_string(EISDIR) + " ): " + dir.Path() +
                      "folder (Is a directory)",
                  e.what());
        EXPECT_EQ(0, e.Code());
    }
    // Mode 0 means closed, so a failed open leaves the object as if it had not been opened.
    EXPECT_EQ(0, file.GetMode());
    EXPECT_EQ(EISDIR, file.GetLastError());
}

// Whatever the mode, a name that is a symbolic link or not a regular file
// fails the open at once: the link's target stays as it was (a dangling
// link's target is not created), and a FIFO never blocks.
struct RefusedCase {
    const char* name;
    Planted planted;
    int mode;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class XFileRefused : public XFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(XFileRefused, FailsWithoutTouchingWhatIsThere)
{
    const RefusedCase& c = GetParam();
    ScopedTempDir elsewhere;
    const std::string target = elsewhere / "target.txt";
    const std::string name = dir / "out.txt";
    Plant(c.planted, name, target);
    const bool fifo = c.planted == Planted::kFifo;
    // A link is reported with ELOOP and a FIFO with ENXIO, whatever mode was asked for.
    const std::string expected = "Could not open file ( " + std::to_string(fifo ? ENXIO : ELOOP) + " ): " + name +
                                 (fifo ? " is not a regular file" : " is a symbolic link");
    // Were the open to block on the FIFO, the child would end by its deadline.
    const ChildResult child = RunInChild(
        [&] {
            XFile file;
            try {
                file.Open(Spec("out.txt"), c.mode, false);
            } catch (const XException& e) {
                // The child can report only through its exit code: returning means the refusal
                // matched, and the throw below ends it with a failure.
                if (e.what() == expected && file.GetMode() == 0) {
                    return;
                }
            }
            throw std::runtime_error("opened, or refused with another message");
        },
        30);
    EXPECT_FALSE(child.timedOut);
    EXPECT_EQ(0, child.exitCode) << expected;
    ExpectTargetUntouched(c.planted, target);
    // The planted entry must still be there too, neither removed nor replaced by a regular file.
    EXPECT_TRUE(fifo ? fs::is_fifo(name) : fs::is_symlink(name));
}

// Plain opens of a FIFO behave differently on Linux: for reading or for writing alone they wait
// for the other end, but for both at once they succeed immediately. The last row therefore needs a
// check of the file type and not just an open that does not wait.
const RefusedCase kRefusedCases[] = {
    {"LinkToFileForWriting", Planted::kLinkToFile, XFile::kModeWrite},
    {"LinkToFileForAppending", Planted::kLinkToFile, XFile::kModeWrite | XFile::kModeAppend},
    {"LinkToFileForReading", Planted::kLinkToFile, XFile::kModeRead},
    {"DanglingLinkForWriting", Planted::kDanglingLink, XFile::kModeWrite},
    {"DanglingLinkForReading", Planted::kDanglingLink, XFile::kModeRead},
    {"FifoForWriting", Planted::kFifo, XFile::kModeWrite},
    {"FifoForReading", Planted::kFifo, XFile::kModeRead},
    {"FifoForReadingAndWriting", Planted::kFifo, XFile::kModeRead | XFile::kModeWrite},
};

INSTANTIATE_TEST_SUITE_P(Cases, XFileRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XFileTest, LinkedFolderOnTheWayIsFollowed)
{
    ScopedTempDir elsewhere;
    // Only the last part of the path is refused as a link; a linked folder before it is followed.
    fs::create_directory_symlink(elsewhere.Path(), dir / "linked");
    XFile file;
    file.Open(Spec("linked/data.txt"), XFile::kModeWrite, false);
    file.Write("x");
    file.Close();
    EXPECT_EQ("x", ReadFileBytes(elsewhere / "data.txt"));
}

TEST_F(XFileTest, WriteModeTruncatesAndTracksPosition)
{
    WriteFileBytes(dir / "out.txt", "old contents");
    XFile file;
    file.Open(Spec("out.txt"), XFile::kModeWrite, false);
    EXPECT_EQ(0u, file.GetEnd());
    file.Write("abc");
    // The XString overload continues where the character version stopped, and the position counts
    // bytes still held in the buffer.
    file.Write(XString("de"));
    EXPECT_EQ(5u, file.GetPosition());
    EXPECT_EQ(5u, file.GetEnd());
    file.Close();
    EXPECT_EQ(0, file.GetMode());
    EXPECT_EQ("abcde", ReadFileBytes(dir / "out.txt"));
}

// Replace mode: the name keeps the old file while the new one is written,
// takes the new one whole at Commit, and keeps the old one when the writer
// gives up (a throw closes the file) or the name must not be replaced.
TEST_F(XFileTest, ReplaceModeGivesTheNameOnlyACompleteFile)
{
    WriteFileBytes(dir / "Students.tef", "old");
    {
        // This scope ends without Commit, so the destructor drops the partial file and the name
        // keeps its old contents.
        XFile file;
        file.Open(Spec("Students.tef"), XFile::kModeReplace, false);
        file.Write("cut off");
        EXPECT_EQ("old", ReadFileBytes(dir / "Students.tef"));
    }
    EXPECT_EQ("old", ReadFileBytes(dir / "Students.tef"));
    EXPECT_FALSE(fs::exists(dir / "Students.tef.partial"));

    XFile file;
    // The same object is opened again and again from here on, which works because Commit closes
    // the file whether it returns true or false.
    file.Open(Spec("Students.tef"), XFile::kModeReplace, false);
    file.Write("new");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(0, file.GetMode());
    EXPECT_EQ("new", ReadFileBytes(dir / "Students.tef"));
    EXPECT_FALSE(fs::exists(dir / "Students.tef.partial"));

    file.Open(Spec("Students.tef"), XFile::kModeReplace, false);
    file.Write("newer");
    // With kKeepExisting an existing name wins: the result is false instead of an exception, and
    // the new bytes are discarded with the partial file.
    EXPECT_FALSE(file.Commit(platform::Publication::kKeepExisting));
    EXPECT_EQ("new", ReadFileBytes(dir / "Students.tef"));
    EXPECT_FALSE(fs::exists(dir / "Students.tef.partial"));

    file.Open(Spec("Students.tef"), XFile::kModeWrite, false);
    // Commit belongs to replace mode alone; a file opened for plain writing has nothing to move
    // into place.
    EXPECT_THROW(file.Commit(), XException);
}

TEST_F(XFileTest, AppendModeWritesAtTheEnd)
{
    WriteFileBytes(dir / "log.txt", "line 1\r\n");
    XFile file;
    file.Open(Spec("log.txt"), XFile::kModeWrite | XFile::kModeAppend, false);
    // The end counts what was there before: 6 characters plus the two of the line end.
    EXPECT_EQ(8u, file.GetEnd());
    file.Write("line 2\r\n");
    file.Close();
    EXPECT_EQ("line 1\r\nline 2\r\n", ReadFileBytes(dir / "log.txt"));
}

TEST_F(XFileTest, ReadingOneByteAtATimeRefillsTheWindowEvery1024Bytes)
{
    const std::string bytes = Pattern(3000);
    WriteFileBytes(dir / "data.bin", bytes);
    XFile file;
    file.Open(Spec("data.bin"), XFile::kModeRead, true);

    const long long before = ThreadReadCalls();
    // Reading the counter makes read calls of its own. Two readings in a row give that cost, which
    // is subtracted from the measured span.
    const long long overhead = ThreadReadCalls() - before;  // reading the counter itself
    const long long start = ThreadReadCalls();
    std::string read;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte = 0;
        std::uint32_t count = 1;
        file.Read(&byte, count);
        ASSERT_EQ(1u, count) << "at " << i;
        read += byte;
    }
    // The count is taken before the extra read at the end of the file below, which could otherwise
    // add a call.
    const long long readCalls = ThreadReadCalls() - start - overhead;
    EXPECT_EQ(bytes, read);
    EXPECT_EQ(3000u, file.GetPosition());

    std::uint32_t count = 1;
    char byte = 0;
    file.Read(&byte, count);
    EXPECT_EQ(0u, count) << "nothing past the end";
    // The contents and position are checked in any case; only the comparison of call counts is
    // skipped without accounting.
    if (before < 0) {
        GTEST_SKIP() << "the kernel keeps no per-thread read accounting";
    }
    EXPECT_EQ(3, readCalls) << "one read at 0, 1024 and 2048";
}

TEST_F(XFileTest, ReadNearTheEndDeliversWhatIsLeft)
{
    const std::string bytes = Pattern(3000);
    WriteFileBytes(dir / "data.bin", bytes);
    XFile file;
    file.Open(Spec("data.bin"), XFile::kModeRead, true);
    ASSERT_EQ(2995u, ReadBuffered(file, 2995).size());
    // 2995 of 3000 bytes are used, so a request for 10 gets 5 and is not an error.
    EXPECT_EQ(bytes.substr(2995), ReadBuffered(file, 10));
    EXPECT_EQ(3000u, file.GetPosition());
}

// Mixed request sizes: window hits, refills, and requests above 1024 that
// bypass the window, all delivering the file in order.
TEST_F(XFileTest, MixedReadSizesDeliverTheFileInOrder)
{
    const std::string bytes = Pattern(6000);
    WriteFileBytes(dir / "data.bin", bytes);
    for (bool buffered : {true, false}) {
        XFile file;
        file.Open(Spec("data.bin"), XFile::kModeRead, buffered);
        std::string read;
        // The first six sizes add up to 4538, so the last request for 5000 meets the end of the
        // file and gets the remaining 1462.
        for (std::uint32_t size : {1u, 1500u, 3u, 2000u, 1024u, 10u, 5000u}) {
            read += ReadBuffered(file, size);
            EXPECT_EQ(read.size(), file.GetPosition());
        }
        EXPECT_EQ(bytes, read) << (buffered ? "buffered" : "unbuffered");
    }
}

TEST_F(XFileTest, StepBackAndPeekByte)
{
    const std::string bytes = Pattern(2000);
    WriteFileBytes(dir / "data.bin", bytes);
    for (bool buffered : {true, false}) {
        XFile file;
        file.Open(Spec("data.bin"), XFile::kModeRead, buffered);
        // This uses up exactly one window. Byte 1024 is the first of the next one, so the peek has
        // to fetch it without moving the position, and the step back to 1023 crosses the boundary
        // again.
        ASSERT_EQ(1024u, ReadBuffered(file, 1024).size());
        EXPECT_EQ(bytes[1024], file.PeekByte());
        EXPECT_EQ(1024u, file.GetPosition());
        file.StepBack();
        EXPECT_EQ(1023u, file.GetPosition());
        EXPECT_EQ(bytes.substr(1023, 3), ReadBuffered(file, 3));
        // Three bytes from 1023 end at position 1026, so the step back makes the next read start
        // at 1025.
        file.StepBack();
        EXPECT_EQ(bytes.substr(1025, 2), ReadBuffered(file, 2));
    }
}

// Small writes gather; a write at least as large as the buffer goes out at
// once, after what was gathered. Whatever the sizes, the file holds the
// bytes in order, and reading or seeking sees every byte written.
TEST_F(XFileTest, MixedWriteSizesReachTheFileInOrder)
{
    const std::size_t buffer = XFile::kWriteBufferSize;
    const std::string bytes = Pattern(4 * buffer);
    XFile file;
    file.Open(Spec("out.bin"), XFile::kModeRead | XFile::kModeWrite, false);
    std::size_t written = 0;
    // The sizes sit around the buffer size to hit the gathered, exact and oversized paths.
    // Together they come to 3 buffers, 23 bytes and two thirds of a buffer, which stays within the
    // 4 buffers of pattern.
    for (std::size_t size : {std::size_t{1}, buffer + 7, std::size_t{3}, buffer - 3, std::size_t{10}, buffer,
                             std::size_t{5}, 2 * buffer / 3}) {
        file.WriteRaw(bytes.data() + written, static_cast<std::uint32_t>(size));
        written += size;
    }
    // Size and position include bytes that are still gathered in memory.
    EXPECT_EQ(written, file.GetSize());
    EXPECT_EQ(written, file.Tell());
    file.Write("tail");
    // The seek must hand over "tail" before it moves; otherwise those bytes would later be written
    // at the start of the file.
    file.Seek(0, XFile::kSeekBegin);
    char first = 0;
    std::uint32_t count = 1;
    file.ReadRaw(&first, count);
    EXPECT_EQ(bytes[0], first);
    file.Close();
    EXPECT_EQ(bytes.substr(0, written) + "tail", ReadFileBytes(dir / "out.bin"));
}

TEST_F(XFileTest, LinesReachTheSystemABufferAtATime)
{
    const std::string line = std::string(98, 'a') + "\r\n";
    XFile file;
    file.Open(Spec("lines.txt"), XFile::kModeWrite, false);
    // No correction is needed here, unlike in the read test, because reading the counter makes no
    // write calls.
    const long long before = ThreadWriteCalls();
    for (int i = 0; i < 1000; ++i) {
        file.Write(line.c_str());
    }
    // Closing belongs inside the measured span, since it writes what is left in the buffer.
    file.Close();
    const long long writeCalls = ThreadWriteCalls() - before;
    EXPECT_EQ(100000u, fs::file_size(dir / "lines.txt"));
    if (before < 0) {
        GTEST_SKIP() << "the kernel keeps no per-thread write accounting";
    }
    // 1000 lines of 100 bytes are more than one buffer of 65536 but less than two.
    EXPECT_EQ(2, writeCalls) << "64 KiB when the buffer is full, the rest at the close";
}

// A write the system refuses fails where the bytes are handed over, with
// the write's own message, whichever call hands them over; only the
// destructor, which cannot throw, closes without a word.
struct RefusedWriteCase {
    const char* name;
    int mode;
    void (*handOver)(XFile& file);  // null: the destructor closes
};

void PrintTo(const RefusedWriteCase& c, std::ostream* os) { *os << c.name; }

class XFileRefusedWrite : public XFileTest, public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(XFileRefusedWrite, FailsWhereTheBytesAreHandedOver)
{
    const RefusedWriteCase& c = GetParam();
    const std::string path = dir / "big.txt";
    // The size limit holds for the whole process, so it is set in a child and cannot disturb the
    // other tests.
    const ChildResult child = RunInChild([&] {
        LimitFileSize(100);
        bool failed = false;
        {
            XFile file;
            file.Open(Spec("big.txt"), c.mode, false);
            // The 150 bytes exceed the limit of 100 but not the buffer, so this call only gathers
            // them and the failure is left to the hand-over.
            file.Write(std::string(150, 'b').c_str());
            if (c.handOver == nullptr) {
                // Returning runs the file's destructor. If it threw, the child would be terminated
                // and its exit code would not be 0.
                return;
            }
            try {
                c.handOver(file);
            } catch (const XWriteError& e) {
                // The message names the requested path for each row, so in replace mode the
                // partial file's name must not appear in it.
                failed = e.what() == "Error writing to file: " + path + " (File too large)" && e.Code() == EFBIG;
            }
        }
        if (!failed) {
            throw std::runtime_error("handed over, or failed with another message");
        }
    });
    EXPECT_EQ(0, child.exitCode);
}

// The lambdas capture nothing, which lets them convert to the plain function pointer. Commit needs
// its own mode, because it throws a different error in the others.
const RefusedWriteCase kRefusedWriteCases[] = {
    {"Flush", XFile::kModeWrite, [](XFile& file) { file.Flush(); }},
    {"Sync", XFile::kModeWrite, [](XFile& file) { file.Sync(); }},
    {"Close", XFile::kModeWrite, [](XFile& file) { file.Close(); }},
    {"Commit", XFile::kModeReplace, [](XFile& file) { file.Commit(); }},
    {"Destructor", XFile::kModeWrite, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, XFileRefusedWrite, ::testing::ValuesIn(kRefusedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XFileTest, IoFailuresThrowWithErrno)
{
    WriteFileBytes(dir / "data.txt", "abc");
    XFile reader;
    reader.Open(Spec("data.txt"), XFile::kModeRead, true);
    try {
        // A file opened only for reading refuses at the write itself; the bytes are not gathered
        // to fail later.
        reader.Write("x");
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Error writing to file: " + dir.Path() + "data.txt (Bad file descriptor)", e.what());
        EXPECT_EQ(EBADF, e.Code());
    }

    XFile writer;
    writer.Open(Spec("data.txt"), XFile::kModeWrite, false);
    char byte = 0;
    std::uint32_t count = 1;
    try {
        writer.ReadRaw(&byte, count);
        FAIL() << "no exception";
    } catch (const XException& e) {
        // Unlike the write message, the read message has no system text; the errno is found in
        // Code.
        EXPECT_EQ("Error reading from file: " + dir.Path() + "data.txt", e.what());
        EXPECT_EQ(EBADF, e.Code());
    }

    writer.Close();
    try {
        // After Close the path is still known for the message, but no system call failed, so the
        // code is 0. GetSize answers 0 for a closed file instead of throwing.
        writer.Tell();
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Error getting file position: " + dir.Path() + "data.txt", e.what());
        EXPECT_EQ(0, e.Code());
    }
    EXPECT_EQ(0u, writer.GetSize());
}

TEST_F(XFileTest, SizesAndOffsetsPass4GiB)
{
    // 5 GiB does not fit in 32 bits: a size cut to that width would come back as 1 GiB.
    const std::uint64_t far = std::uint64_t{5} << 30;
    XFile writer;
    writer.Open(Spec("sparse.bin"), XFile::kModeWrite, false);
    // Seeking past the end and writing one byte leaves a hole, so the file is large in size but
    // takes little disk space.
    EXPECT_EQ(far, writer.Seek(static_cast<std::int64_t>(far), XFile::kSeekBegin));
    writer.Write("x");
    EXPECT_EQ(far + 1, writer.Tell());
    EXPECT_EQ(far + 1, writer.GetSize());
    // Moving before the start is impossible; the call returns the unchanged position and does not
    // throw.
    EXPECT_EQ(far + 1, writer.Seek(-2, XFile::kSeekBegin)) << "a failed move stays put";
    writer.Close();

    XFile reader;
    reader.Open(Spec("sparse.bin"), XFile::kModeRead, true);
    EXPECT_EQ(far + 1, reader.GetEnd());
}

}  // namespace
