/*
 * Pins down how XFileSpec splits a path into folder and name, edits it, and creates, deletes and
 * renames what it names on disk. The pure path rules run from tables of cases, each row becoming
 * its own named test, while the disk tests work inside a temporary folder made for each test. A
 * trailing slash decides throughout whether a spec means a folder (null name) or a file. Failures
 * are compared by their full message text, so rewording a message breaks these tests.
 */
#include "utility/XFile.h"

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "support/TestSupport.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "utility/XProgress.h"

namespace {

namespace fs = std::filesystem;

// The name as text, or "<folder>" for a null name.
std::string NameOf(const XFileSpec& spec)
{
    return spec.name ? std::string(spec.name) : std::string("<folder>");
}

// The message of the XException that body throws, or "" when it throws none.
template <typename Body>
std::string ThrownMessage(Body body)
{
    // Only XException is caught; another exception type leaves the helper and fails the test. An
    // expected message must not be empty, since "" also stands for no throw.
    try {
        body();
    } catch (const XException& e) {
        return e.what();
    }
    return "";
}

struct PathCase {
    const char* name;
    const char* input;
    const char* path;
    const char* fileName;  // "<folder>" for a null name
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class XFileSpecSetPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(XFileSpecSetPath, LocatesTheName)
{
    const PathCase& c = GetParam();
    XFileSpec spec;
    spec.SetPath(c.input);
    EXPECT_STREQ(c.path, spec.path);
    EXPECT_EQ(c.fileName, NameOf(spec));
    // The name is a pointer into the path array of the same spec, not a string of its own, hence
    // the range check.
    if (spec.name) {
        EXPECT_GE(spec.name, spec.path);
        EXPECT_LT(spec.name, spec.path + sizeof spec.path);
    }
}

const PathCase kPathCases[] = {
    {"Folder", "/data/out/", "/data/out/", "<folder>"},
    {"File", "/data/a.txt", "/data/a.txt", "a.txt"},
    {"BareName", "a.txt", "a.txt", "a.txt"},
    {"BackslashesBecomeSlashes", "\\data\\x\\", "/data/x/", "<folder>"},
    {"MixedSeparators", "/data\\sub/b.txt", "/data/sub/b.txt", "b.txt"},
    {"Root", "/", "/", "<folder>"},
    {"Empty", "", "", "<folder>"},
    {"Null", nullptr, "", "<folder>"},
};

// The row's name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XFileSpecSetPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XFileSpec, RelativePathIsRefusedAndLeavesTheSpecEmpty)
{
    // Starting from a valid file shows that a refused path also discards the old value instead of
    // keeping it.
    XFileSpec spec("/data/a.txt");
    EXPECT_EQ("No support for relative paths: ./a.txt",
              ThrownMessage([&] { spec.SetPath("./a.txt"); }));
    EXPECT_STREQ("", spec.path);
    EXPECT_EQ(nullptr, spec.name);
    // The message quotes the path after its backslashes were turned into slashes.
    EXPECT_EQ("No support for relative paths: ../b/",
              ThrownMessage([&] { spec.SetPath("..\\b\\"); }));
}

TEST(XFileSpec, CopyPointsIntoItsOwnPath)
{
    XFileSpec original("/data/a.txt");
    const XFileSpec copy(original);
    // Changing the original after the copy exposes a copied pointer: the copy's name would then
    // read "changed.txt". "/data/" has 6 characters, so the copy's name must start at its own path
    // + 6.
    original.SetName("changed.txt");
    EXPECT_STREQ("/data/a.txt", copy.path);
    EXPECT_STREQ("a.txt", copy.name);
    EXPECT_EQ(copy.path + 6, copy.name);

    // Assigning through the reference is a self-assignment, which must neither clear the path nor
    // leave the name pointing elsewhere.
    XFileSpec& alias = original;
    original = alias;
    EXPECT_STREQ("/data/changed.txt", original.path);
    EXPECT_STREQ("changed.txt", original.name);
}

struct NameCase {
    const char* name;
    const char* start;
    const char* newName;
    const char* path;
    const char* fileName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class XFileSpecSetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(XFileSpecSetName, ReplacesOrAppends)
{
    const NameCase& c = GetParam();
    XFileSpec spec(c.start);
    spec.SetName(c.newName);
    EXPECT_STREQ(c.path, spec.path);
    EXPECT_EQ(c.fileName, NameOf(spec));
}

// A missing separator is inserted before the name, so "C:" gives "C:/x.txt" and an empty spec ends
// up in the root. A null name cuts the old one and leaves the folder.
const NameCase kNameCases[] = {
    {"OnFolder", "/data/", "x.txt", "/data/x.txt", "x.txt"},
    {"OnFile", "/data/y.txt", "x.txt", "/data/x.txt", "x.txt"},
    {"WithoutSeparator", "C:", "x.txt", "C:/x.txt", "x.txt"},
    {"OnEmpty", "", "x.txt", "/x.txt", "x.txt"},
    {"NullLeavesFolder", "/data/y.txt", nullptr, "/data/", "<folder>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XFileSpecSetName, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XFileSpec, SetNameRoomIs260LessTheSeparatorIndex)
{
    XFileSpec spec("/data/out/");  // last separator at index 9: room 251
    const std::string fits(251, 'n');
    const std::string tooLong(252, 'n');
    EXPECT_EQ("Appended length (252) would make path length exceed maximum 251.",
              ThrownMessage([&] { spec.SetName(tooLong.c_str()); }));
    EXPECT_STREQ("/data/out/", spec.path) << "a refused name changes nothing";

    spec.SetName(fits.c_str());
    // The folder's 10 characters plus a name of 251.
    EXPECT_EQ(261u, std::strlen(spec.path));

    // Without a separator, the index that counts is the one where it would be inserted: 260 - 2 =
    // 258.
    XFileSpec bare("C:");  // no separator: room 258
    EXPECT_EQ("Appended length (259) would make path length exceed maximum 258.",
              ThrownMessage([&] { bare.SetName(std::string(259, 'n').c_str()); }));
}

TEST(XFileSpec, LongestFolderSurvivesCopies)
{
    XFileSpec folder("/data/out/");
    // 10 characters, 251 appended and the closing slash make 262, the longest path accepted here;
    // the 263 characters of tooLong below are refused.
    folder.AppendFolder(std::string(251, 'f').c_str());
    ASSERT_EQ(262u, std::strlen(folder.path));
    const XFileSpec copy(folder);
    EXPECT_STREQ(folder.path, copy.path);
    EXPECT_EQ(nullptr, copy.name);
    const std::string tooLong = "/" + std::string(262, 'p');
    EXPECT_EQ("Path too long: " + tooLong, ThrownMessage([&] { XFileSpec spec(tooLong.c_str()); }));
}

TEST(XFileSpec, AppendFolderMakesAFolder)
{
    XFileSpec spec("/data/");
    spec.AppendFolder("sub");
    EXPECT_STREQ("/data/sub/", spec.path);
    EXPECT_EQ(nullptr, spec.name);
    // Even a null folder name adds the closing separator, so an empty spec turns into the root.
    XFileSpec empty;
    empty.AppendFolder(nullptr);
    EXPECT_STREQ("/", empty.path);
}

struct ParentCase {
    const char* name;
    const char* start;
    bool toParentResult;
    const char* toParentPath;
    const char* getParentPath;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.name; }

class XFileSpecParent : public ::testing::TestWithParam<ParentCase> {};

TEST_P(XFileSpecParent, ToParentAndGetParent)
{
    const ParentCase& c = GetParam();
    XFileSpec spec(c.start);
    XFileSpec parent;
    // GetParent has to be asked first, because ToParent changes the spec itself.
    spec.GetParent(parent);
    EXPECT_STREQ(c.getParentPath, parent.path);
    EXPECT_EQ(nullptr, parent.name);

    EXPECT_EQ(c.toParentResult, spec.ToParent());
    EXPECT_STREQ(c.toParentPath, spec.path);
    EXPECT_EQ(nullptr, spec.name);
}

// The two calls differ where there is no parent. GetParent then yields an empty path, but ToParent
// returns false with the last character already cut: "C:/" becomes "C:" and "b.txt" becomes
// "b.tx". A caller must therefore not go on using the path after false.
const ParentCase kParentCases[] = {
    {"Folder", "/a/b/", true, "/a/", "/a/"},
    {"TopFolder", "/a/", true, "/", "/"},
    {"Root", "/", false, "", ""},
    {"DriveRoot", "C:/", false, "C:", ""},
    {"File", "/a/b.txt", true, "/a/", "/a/"},
    {"BareName", "b.txt", false, "b.tx", ""},
    {"Empty", "", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XFileSpecParent, ::testing::ValuesIn(kParentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XFileSpec, GetParentIntoItself)
{
    XFileSpec spec("/a/b.txt");
    // Source and destination are the same object, so the result must not depend on the destination
    // being cleared first.
    spec.GetParent(spec);
    EXPECT_STREQ("/a/", spec.path);
}

class XFileSpecDisk : public ::testing::Test {
protected:
    XFileSpec Spec(const std::string& relative) const
    {
        // The joined path is a temporary that ends with this statement; the spec keeps its own
        // copy in its path array. An empty relative path gives the temporary folder itself.
        return XFileSpec((dir / relative).c_str());
    }

    ScopedTempDir dir;
};

TEST_F(XFileSpecDisk, ExistsSeesTheEntryItself)
{
    EXPECT_FALSE(XFileSpec().Exists());
    EXPECT_TRUE(Spec("").Exists());
    EXPECT_FALSE(Spec("missing.txt").Exists());
    fs::create_symlink(dir / "missing.txt", dir / "dangling");
    // The link counts as an entry of its own, although the file it points to is missing.
    EXPECT_TRUE(Spec("dangling").Exists());
}

TEST_F(XFileSpecDisk, CreateMakesNestedFoldersAndFiles)
{
    Spec("x/y/z/").Create();
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
    Spec("x/y/z/").Create();  // existing: nothing to do

    WriteFileBytes(dir / "x/keep.txt", "kept");
    // Creating a file that exists must not truncate it, which the contents check would reveal.
    Spec("x/keep.txt").Create();
    EXPECT_EQ("kept", ReadFileBytes(dir / "x/keep.txt"));
    Spec("x/new.txt").Create();
    EXPECT_TRUE(fs::is_regular_file(dir / "x/new.txt"));
    EXPECT_EQ(0u, fs::file_size(dir / "x/new.txt"));
}

TEST_F(XFileSpecDisk, CreateFailures)
{
    // With no leading slash, "Q:" would be a folder relative to the working directory here; the
    // call must refuse it instead of creating it.
    EXPECT_EQ("Error creating folder, volume does not exist: Q:",
              ThrownMessage([] { XFileSpec("Q:/x/y/").Create(); }));
    try {
        // A file spec does not create its missing folders, unlike the folder spec "x/y/z/" above,
        // so the system's ENOENT comes through as the code.
        Spec("missing/file.txt").Create();
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Error creating spec: " + dir.Path() + "missing/file.txt", e.what());
        EXPECT_EQ(ENOENT, e.Code());
    }
}

TEST_F(XFileSpecDisk, DeleteFilesAndFolders)
{
    // A missing entry is an ordinary result, reported as false and not as an exception.
    EXPECT_FALSE(Spec("missing.txt").Delete());
    WriteFileBytes(dir / "a.txt", "a");
    EXPECT_TRUE(Spec("a.txt").Delete());
    EXPECT_FALSE(fs::exists(dir / "a.txt"));

    Spec("tree/sub/deeper/").Create();
    WriteFileBytes(dir / "tree/sub/deeper/f", "f");
    // A file whose name starts with a dot goes with its folder; only folders named that way are
    // spared.
    WriteFileBytes(dir / "tree/.profile", "p");
    EXPECT_TRUE(Spec("tree/").Delete());
    EXPECT_FALSE(fs::exists(dir / "tree"));

    fs::create_directory(dir / "plain");
    try {
        // Without the trailing slash the spec is treated as a file, and Linux answers EISDIR when
        // a folder is unlinked as one.
        Spec("plain").Delete();  // a file spec naming a folder
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ("Could not delete spec: " + dir.Path() + "plain", e.what());
        EXPECT_EQ(EISDIR, e.Code());
    }
}

TEST_F(XFileSpecDisk, DeleteContentsSparesDotFolders)
{
    Spec("out/.git/").Create();
    WriteFileBytes(dir / "out/.git/config", "c");
    Spec("out/sub/").Create();
    WriteFileBytes(dir / "out/sub/f", "f");
    WriteFileBytes(dir / "out/.hidden", "h");
    WriteFileBytes(dir / "out/f.txt", "f");

    Spec("out/").DeleteContents();
    EXPECT_FALSE(fs::exists(dir / "out/sub"));
    EXPECT_FALSE(fs::exists(dir / "out/.hidden"));
    EXPECT_FALSE(fs::exists(dir / "out/f.txt"));
    EXPECT_TRUE(fs::exists(dir / "out/.git/config"));

    // The result is false because the folder itself is still there, even though no error occurred.
    EXPECT_FALSE(Spec("out/").Delete()) << "the dot folder keeps its parent";
    EXPECT_TRUE(fs::exists(dir / "out/.git/config"));
}

TEST_F(XFileSpecDisk, DeleteContentsLeavesSymlinkTargetAlone)
{
    Spec("victim/inner/").Create();
    WriteFileBytes(dir / "victim/precious.txt", "p");
    WriteFileBytes(dir / "victim/inner/deep.txt", "d");
    Spec("doomed/").Create();
    fs::create_directory_symlink(dir / "victim", dir / "doomed/link");
    fs::create_symlink(dir / "victim/precious.txt", dir / "doomed/fileLink");

    Spec("doomed/").DeleteContents();
    // symlink_status looks at the link itself, whereas fs::exists on the bare path would follow it
    // to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "doomed/link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "doomed/fileLink")));
    EXPECT_EQ("p", ReadFileBytes(dir / "victim/precious.txt"));
    EXPECT_EQ("d", ReadFileBytes(dir / "victim/inner/deep.txt"));
}

TEST_F(XFileSpecDisk, DeleteOfAFolderSpecNamingALinkRemovesOnlyTheLink)
{
    Spec("victim/").Create();
    WriteFileBytes(dir / "victim/precious.txt", "p");
    fs::create_directory_symlink(dir / "victim", dir / "link");
    // The system resolves a link followed by a slash to its target, so a delete using the path as
    // written would reach into victim.
    EXPECT_TRUE(Spec("link/").Delete());
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_EQ("p", ReadFileBytes(dir / "victim/precious.txt"));
}

// A sub-folder swapped for a link to a folder elsewhere while the delete
// removes its files: the removal acts in the folder it reached (moved aside
// here), and what the link leads to stays.
TEST_F(XFileSpecDisk, DeleteOfAFolderWhoseSubFolderTurnsIntoALinkLeavesTheLinkTargetAlone)
{
    ScopedTempDir elsewhere;
    WriteFileBytes(elsewhere / "f.txt", "precious");
    Spec("work/sub/").Create();
    WriteFileBytes(dir / "work/sub/f.txt", "f");

    // The child starts the delete, and the swap happens as it makes its first unlink call. Both
    // calls are listed because either can remove a file.
    const ChildResult child = RunInChildActingAtCall(
        {SYS_unlink, SYS_unlinkat},
        [&] { SwapFolderForALink(dir / "work/sub", dir / "reached", elsewhere.Path()); },
        [&] { Spec("work/").Delete(); });

    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("precious", ReadFileBytes(elsewhere / "f.txt"));
    // The file is gone from the folder that was moved aside, which shows the removal worked on the
    // opened folder and did not look its name up again.
    EXPECT_FALSE(fs::exists(dir / "reached/f.txt"));
}

// Keeps the last count it was told, so a test can see that Report was reached at all.
class CountingProgress : public XProgress {
public:
    void Report(std::int64_t count) override { reported = count; }
    std::int64_t reported = 0;
};

TEST_F(XFileSpecDisk, DeleteContentsCountsEachDeletedFile)
{
    Spec("out/sub/").Create();
    WriteFileBytes(dir / "out/a", "a");
    WriteFileBytes(dir / "out/b", "b");
    WriteFileBytes(dir / "out/sub/c", "c");
    CountingProgress progress;
    Spec("out/").DeleteContents(&progress);
    // The files a, b and sub/c count; the folder sub does not.
    EXPECT_EQ(3, progress.counter);
    // How often Report is called is left open, so the last reported value may lag behind the
    // counter.
    EXPECT_GE(progress.reported, 1);
}

TEST_F(XFileSpecDisk, DeleteContentsStopsWhenCancelled)
{
    WriteFileBytes(dir / "a", "a");
    WriteFileBytes(dir / "b", "b");
    CountingProgress progress;
    // Cancelling is set before the start, yet one file still goes: the flag is looked at after a
    // deletion, and the progress message then becomes the exception's text. The test also relies
    // on a being handled before b.
    progress.cancelled = true;
    progress.message = "Cancelled by user";
    EXPECT_EQ("Cancelled by user", ThrownMessage([&] { Spec("").DeleteContents(&progress); }));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_TRUE(fs::exists(dir / "b"));
}

struct UniqueCase {
    const char* name;
    const char* spec;
    const char* unique;
};

void PrintTo(const UniqueCase& c, std::ostream* os) { *os << c.name; }

class XFileSpecMakeUniqueName : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(XFileSpecMakeUniqueName, StampsTheName)
{
    // 26 July 2011, 14:03:22.
    const XDateTime now{XDate::FromYMD(2011, 7, 26),
                        XTime(14 * XTime::kHour + 3 * XTime::kMinute + 22000)};
    // Passing the time in makes the stamp predictable: year, month, day, hour, minute and second
    // in 14 digits.
    EXPECT_EQ(GetParam().unique, ToStd(XFileSpec(GetParam().spec).MakeUniqueName(now)));
}

// The stamp goes between the base name and the extension. An older stamp is cut only if it starts
// with the current year and month: in July 2011 "app_20110726120000" shrinks to "app" first, while
// "app_201106" is kept and gets a second stamp. A final ".noindex" stays last together with the
// extension before it, and a folder has no name, so the stamp stands alone.
const UniqueCase kUniqueCases[] = {
    {"Plain", "/logs/app.log", "app_20110726140322.log"},
    {"NoExtension", "/logs/app", "app_20110726140322"},
    {"LastDotIsTheExtension", "/logs/app.1.log", "app.1_20110726140322.log"},
    {"MonthStampIsCut", "/logs/app_201107.log", "app_20110726140322.log"},
    {"EarlierStampOfTheMonthIsCut", "/logs/app_20110726120000.log", "app_20110726140322.log"},
    {"OtherMonthStays", "/logs/app_201106.log", "app_201106_20110726140322.log"},
    {"NoIndexStaysLast", "/logs/data.db.noindex", "data_20110726140322.db.noindex"},
    {"NoIndexAlone", "/logs/data.noindex", "data_20110726140322.noindex"},
    {"NoIndexIsCaseSensitive", "/logs/data.NOINDEX", "data_20110726140322.NOINDEX"},
    {"Folder", "/logs/", "_20110726140322"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XFileSpecMakeUniqueName, ::testing::ValuesIn(kUniqueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XFileSpec, MakeUniqueNameUsesTheClock)
{
    const std::string unique = ToStd(XFileSpec("/logs/app.log").MakeUniqueName());
    // The clock moves between runs, so only the form is checked: "20" and 12 more digits.
    EXPECT_TRUE(std::regex_match(unique, std::regex("app_20[0-9]{12}\\.log"))) << unique;
}

TEST(XFileSpec, RenameReplacesTheTargetAndReportsAMissingSource)
{
    ScopedTempDir dir;
    WriteFileBytes(dir / "new.tmp", "new");
    WriteFileBytes(dir / "old.txt", "old");
    const XFileSpec from((dir / "new.tmp").c_str());

    from.Rename(XFileSpec((dir / "old.txt").c_str()));

    EXPECT_FALSE(fs::exists(dir / "new.tmp"));
    EXPECT_EQ("new", ReadFileBytes(dir / "old.txt"));
    // The first rename used up the source, so the second fails with errno 2, ENOENT. The / binds
    // tighter than the +, so the path is joined before it is appended to the text.
    EXPECT_EQ("Could not rename file ( 2 ): " + dir / "new.tmp",
              ThrownMessage([&] { from.Rename(XFileSpec((dir / "other.txt").c_str())); }));
}

}  // namespace
