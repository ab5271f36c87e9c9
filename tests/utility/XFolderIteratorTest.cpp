/*
 * Runs the folder iterator over real entries in a temporary folder and compares what it delivers
 * with literal lists, so the order of the entries is tested along with their names. Most of this
 * goes through List, which calls First once, then Next until it gives false, and cuts the folder's
 * path off each result. Tests that need attributes, a single entry or an exception drive First and
 * Next themselves.
 */
#include "utility/XFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

namespace fs = std::filesystem;

class XFolderIteratorTest : public ::testing::Test {
protected:
    // The lists expect names without a leading slash after dir.Path() is cut off, so that path has
    // to end in '/' itself.
    XFileSpec Folder() const { return XFileSpec(dir.Path().c_str()); }

    // Every entry delivered, as its path below the folder; a folder ends in '/'.
    std::vector<std::string> List(const char* pattern, int flags)
    {
        XFolderIterator it(pattern, Folder(), flags);
        std::vector<std::string> found;
        XFileSpec entry;
        // First has to start the walk; the same entry object is then refilled by each Next.
        for (bool more = it.First(entry); more; more = it.Next(entry)) {
            const std::string path = entry.path;
            EXPECT_EQ(dir.Path(), path.substr(0, dir.Path().size()));
            // A null name is how an entry shows it is a folder; files and links carry a name.
            EXPECT_EQ(path.back() == '/', entry.name == nullptr) << path;
            found.push_back(path.substr(dir.Path().size()));
        }
        EXPECT_FALSE(it.Next(entry)) << "stays finished";
        return found;
    }

    ScopedTempDir dir;
};

TEST_F(XFolderIteratorTest, FilesAlwaysFoldersOnlyWhenAskedAndNeverDotFolders)
{
    for (const char* name : {"b.txt", "a.txt", ".hidden", "README"}) {
        WriteFileBytes(dir / name, "");
    }
    for (const char* name : {"sub", ".git", "Zeta"}) {
        fs::create_directory(dir / name);
    }
    // "*.*" also takes README, which has no dot. The order is by byte value: '.' (0x2E), 'R'
    // (0x52), then 'a' (0x61).
    EXPECT_EQ((std::vector<std::string>{".hidden", "README", "a.txt", "b.txt"}),
              List("*.*", XFolderIterator::kFiles));
    // Folders are sorted in among the files, not grouped, and .git stays out although folders are
    // asked for.
    EXPECT_EQ((std::vector<std::string>{".hidden", "README", "Zeta/", "a.txt", "b.txt", "sub/"}),
              List("*.*", XFolderIterator::kFiles | XFolderIterator::kFolders));
}

TEST_F(XFolderIteratorTest, PatternIgnoresCase)
{
    for (const char* name : {"Update 20260315101500.TDU", "a.tdu", "c.tef"}) {
        WriteFileBytes(dir / name, "");
    }
    fs::create_directory(dir / "AATP_old");
    // Only the match ignores case. The order does not, so 'U' (0x55) still comes before 'a'
    // (0x61).
    EXPECT_EQ((std::vector<std::string>{"Update 20260315101500.TDU", "a.tdu"}),
              List("*.tdu", XFolderIterator::kFiles));
    EXPECT_EQ((std::vector<std::string>{"AATP_old/"}),
              List("aatp*", XFolderIterator::kFiles | XFolderIterator::kFolders));
}

TEST_F(XFolderIteratorTest, SymbolicLinksComeAsFiles)
{
    fs::create_directory(dir / "target");
    fs::create_directory_symlink(dir / "target", dir / "link");
    // Folders are asked for as well, so a link to a folder could come back as one; it still
    // arrives with a name and no final '/'.
    XFolderIterator it("link", Folder(), XFolderIterator::kFiles | XFolderIterator::kFolders);
    XFileSpec entry;
    ASSERT_TRUE(it.First(entry));
    EXPECT_EQ(dir / "link", entry.path);
    EXPECT_STREQ("link", entry.name);
}

TEST_F(XFolderIteratorTest, NextReportsAttributes)
{
    WriteFileBytes(dir / "a", "");
    WriteFileBytes(dir / "b", "");
    fs::create_directory(dir / "c");
    XFolderIterator it("*.*", Folder(), XFolderIterator::kFiles | XFolderIterator::kFolders);
    XFileSpec entry;
    int attributes = 0;
    ASSERT_TRUE(it.First(entry));
    // First has already taken "a", so this call delivers "b" and the next one the folder "c".
    ASSERT_TRUE(it.Next(entry, &attributes));
    EXPECT_EQ(XFolderIterator::kAttributeNormal, attributes);
    ASSERT_TRUE(it.Next(entry, &attributes));
    EXPECT_EQ(XFolderIterator::kAttributeFolder, attributes);
}

TEST_F(XFolderIteratorTest, NamesComeBackInWindows1252)
{
    // The literal is split before "e.txt" because 'e' is a hex digit and would be read as part of
    // the \x9F escape.
    WriteFileBytes(dir / "Gr\xC3\xBC\xC3\x9F" "e.txt", "");
    WriteFileBytes(dir / "\xD0\x94.txt", "");  // a letter Windows-1252 lacks
    // '?' (0x3F) would sort before 'G' (0x47), so this order follows the names on disk, where the
    // second begins with 0xD0.
    EXPECT_EQ((std::vector<std::string>{"Gr\xFC\xDF" "e.txt", "?.txt"}),
              List("*.txt", XFolderIterator::kFiles));

    XFolderIterator it("gr*", Folder(), XFolderIterator::kFiles);
    XFileSpec entry;
    ASSERT_TRUE(it.First(entry));
    EXPECT_TRUE(entry.Delete()) << "the name leads back to the file";
    EXPECT_FALSE(fs::exists(dir / "Gr\xC3\xBC\xC3\x9F" "e.txt"));
}

TEST_F(XFolderIteratorTest, MissingFolderHasNoEntries)
{
    XFolderIterator it("*.*", XFileSpec((dir / "missing/").c_str()), XFolderIterator::kFiles);
    XFileSpec entry;
    EXPECT_FALSE(it.First(entry));
}

TEST_F(XFolderIteratorTest, SearchPathMustFitThePathLimit)
{
    // The search path and its terminator must fit in 260 characters.
    const std::string fits = "/" + std::string(254, 'f') + "/";      // 256 + "*.*" + 1 = 260
    const std::string tooLong = "/" + std::string(255, 'f') + "/";   // 257 + "*.*" + 1 = 261
    XFileSpec entry;
    XFolderIterator fitting("*.*", XFileSpec(fits.c_str()), XFolderIterator::kFiles);
    // The folder does not exist, so false is the right answer; what counts is that a path of
    // exactly 260 does not throw.
    EXPECT_FALSE(fitting.First(entry));
    XFolderIterator refused("*.*", XFileSpec(tooLong.c_str()), XFolderIterator::kFiles);
    try {
        // The length error comes out of First, not out of the constructor, which stands outside
        // the try block.
        refused.First(entry);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("XString::WinToWChar error", e.what());
    }
}

}  // namespace
