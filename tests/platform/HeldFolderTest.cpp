// A sub-folder of the output folder is held only as a real folder, opened
// one name at a time without following a link, made where asked (a link's
// target never is), and what is held stays the folder that was opened, also
// through its path, wherever it is by then.
#include "platform/HeldFolder.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/PlantedEntry.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::HeldFolder;

struct OpenCase {
    const char* name;
    // Plants what stands at Cache (and below) in out; links lead to elsewhere.
    void (*plant)(const std::string& out, const std::string& elsewhere);
    HeldFolder::Missing missing;
    int error;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class HeldFolderOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(HeldFolderOpen, HoldsOnlyARealFolder)
{
    const OpenCase& c = GetParam();
    ScopedTempDir out;
    ScopedTempDir elsewhere;
    c.plant(out.Path(), elsewhere.Path());
    const HeldFolder root(out.Path());
    HeldFolder held;

    EXPECT_EQ(c.error, held.Open(root, "Cache/Inner", c.missing));

    EXPECT_EQ(c.error == 0, held.IsOpen());
    if (c.error == 0) {
        WriteFileBytes(held.Path() + "written", "through the folder held");
        EXPECT_EQ("through the folder held", ReadFileBytes(out / "Cache/Inner/written"));
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

const OpenCase kOpenCases[] = {
    {"RealFolders", [](const std::string& out, const std::string&) { fs::create_directories(out + "Cache/Inner"); },
     HeldFolder::Missing::kFail, 0},
    {"MissingNotMade", [](const std::string&, const std::string&) {}, HeldFolder::Missing::kFail, ENOENT},
    {"MissingMade", [](const std::string&, const std::string&) {}, HeldFolder::Missing::kMake, 0},
    {"LinkToAFolder",
     [](const std::string& out, const std::string& elsewhere) { fs::create_directory_symlink(elsewhere, out + "Cache"); },
     HeldFolder::Missing::kMake, ELOOP},
    {"DanglingLink",
     [](const std::string& out, const std::string& elsewhere) {
         fs::create_directory_symlink(elsewhere + "gone", out + "Cache");
     },
     HeldFolder::Missing::kMake, ELOOP},
    {"LinkAtTheLastPart",
     [](const std::string& out, const std::string& elsewhere) {
         fs::create_directory(out + "Cache");
         fs::create_directory_symlink(elsewhere, out + "Cache/Inner");
     },
     HeldFolder::Missing::kMake, ELOOP},
    {"File", [](const std::string& out, const std::string&) { WriteFileBytes(out + "Cache", "a file"); },
     HeldFolder::Missing::kMake, ENOTDIR},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeldFolderOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder swapped for a link to a folder elsewhere once it is held: its
// changes and its path still reach the folder that was opened.
TEST(HeldFolder, StaysTheFolderThatWasOpened)
{
    ScopedTempDir out;
    ScopedTempDir elsewhere;
    fs::create_directory(out / "Cache");
    WriteFileBytes(out / "Cache/Cache.db.partial", "fresh");
    WriteFileBytes(out / "Cache/Gone.tef", "gone");
    WriteFileBytes(elsewhere / "Cache.db.partial", "theirs");
    WriteFileBytes(elsewhere / "Gone.tef", "theirs");
    const HeldFolder root(out.Path());
    HeldFolder held;
    ASSERT_EQ(0, held.Open(root, "Cache"));

    SwapFolderForALink(out / "Cache", out / "Moved", elsewhere.Path());

    EXPECT_EQ(0, held.Rename("Cache.db.partial", "Cache.db"));
    EXPECT_EQ(0, held.RemoveFile("Gone.tef"));
    WriteFileBytes(held.Path() + "written", "through the folder held");
    EXPECT_EQ(0, held.Sync());
    EXPECT_EQ("fresh", ReadFileBytes(out / "Moved/Cache.db"));
    EXPECT_EQ("through the folder held", ReadFileBytes(out / "Moved/written"));
    EXPECT_FALSE(fs::exists(out / "Moved/Gone.tef"));
    EXPECT_EQ("theirs", ReadFileBytes(elsewhere / "Cache.db.partial"));
    EXPECT_EQ("theirs", ReadFileBytes(elsewhere / "Gone.tef"));
    EXPECT_FALSE(fs::exists(elsewhere / "written"));
}

// A file's size is read without opening it: a FIFO never blocks, a link is
// never followed, and what is no regular file says what it is.
TEST(HeldFolder, FileSizeOfAnswersOnlyForARegularFile)
{
    ScopedTempDir out;
    ScopedTempDir elsewhere;
    WriteFileBytes(out / "Cache.db", "12345");
    WriteFileBytes(out / "Empty.db", "");
    fs::create_directory(out / "Folder.db");
    Plant(Planted::kFifo, out / "Fifo.db", "");
    Plant(Planted::kLinkToFile, out / "Link.db", elsewhere / "target");
    const HeldFolder root(out.Path());
    HeldFolder held;
    ASSERT_EQ(0, held.Open(root, ""));

    const struct {
        const char* name;
        int error;
        std::int64_t size;
    } kSizes[] = {
        {"Cache.db", 0, 5},
        {"Empty.db", 0, 0},
        {"Missing.db", ENOENT, -1},
        {"Folder.db", EISDIR, -1},
        {"Fifo.db", platform::kErrorNotRegularFile, -1},
        {"Link.db", platform::kErrorSymbolicLink, -1},
    };
    for (const auto& c : kSizes) {
        std::int64_t size = -1;
        EXPECT_EQ(c.error, held.FileSizeOf(c.name, size)) << c.name;
        EXPECT_EQ(c.size, size) << c.name;
    }
}

}  // namespace
