// A file replaced whole: written under its partial name, then renamed onto
// its own. Until then the name keeps the old file; a failed or abandoned
// replacement leaves no partial file; what stands at the name and is not a
// file is never replaced. A set of files takes its names together, and a
// publication cut short is completed from its journal, while a partial
// file taken away from a live one fails it; a reserved file
// takes its name without writing. A journal is trusted only as far as a set
// could have written it.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include "platform/PartialFiles.h"
#include "platform/RefusedCalls.h"
#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::FileDescriptor;
using platform::Publication;

TEST(Replacement, NameKeepsTheOldFileUntilThePublication)
{
    ScopedTempDir dir;
    const std::string name = dir / "Students.tef";
    WriteFileBytes(name, "old");
    FileDescriptor file;
    ASSERT_EQ(0, platform::OpenPartial(name, file));
    ASSERT_EQ(0, platform::WriteFully(file.Get(), "new", 3));
    EXPECT_EQ("old", ReadFileBytes(name));
    EXPECT_EQ("new", ReadFileBytes(name + ".partial"));

    ASSERT_EQ(0, platform::PublishPartial(file, name, Publication::kReplace));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ("new", ReadFileBytes(name));
    EXPECT_FALSE(fs::exists(name + ".partial"));
}

TEST(Replacement, DiscardedOneLeavesTheOldFileAndNothingElse)
{
    ScopedTempDir dir;
    const std::string name = dir / "Korvadel.TDE";
    WriteFileBytes(name, "old");
    FileDescriptor file;
    ASSERT_EQ(0, platform::OpenPartial(name, file));
    ASSERT_EQ(0, platform::WriteFully(file.Get(), "half", 4));
    platform::DiscardPartial(file, name);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ("old", ReadFileBytes(name));
    EXPECT_FALSE(fs::exists(name + ".partial"));
}

// The user's copy, or an update file the host has not read, is never
// replaced: the new file goes, the old one stays.
TEST(Replacement, KeepingTheExistingFailsOnATakenName)
{
    ScopedTempDir dir;
    const std::string name = dir / "StudentCustomConfig.txt";
    WriteFileBytes(name, "edited by the user");
    EXPECT_EQ(EEXIST, platform::WriteWhole(name, "new", 3, Publication::kKeepExisting));
    EXPECT_EQ("edited by the user", ReadFileBytes(name));
    EXPECT_FALSE(fs::exists(name + ".partial"));

    fs::remove(name);
    EXPECT_EQ(0, platform::WriteWhole(name, "new", 3, Publication::kKeepExisting));
    EXPECT_EQ("new", ReadFileBytes(name));
}

TEST(Replacement, WhatIsNoFileAtTheNameIsNeverReplaced)
{
    ScopedTempDir dir;
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "elsewhere", dir / "link");
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    EXPECT_EQ(EISDIR, platform::WriteWhole(dir / "folder", "x", 1, Publication::kReplace));
    EXPECT_EQ(platform::kErrorSymbolicLink, platform::WriteWhole(dir / "link", "x", 1, Publication::kReplace));
    EXPECT_EQ(platform::kErrorNotRegularFile, platform::WriteWhole(dir / "fifo", "x", 1, Publication::kReplace));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    for (const char* name : {"folder", "link", "fifo"}) {
        EXPECT_FALSE(fs::exists(dir / (std::string(name) + ".partial"))) << name;
    }
}

// What a killed process left: its partial files go, nothing else does.
TEST(Replacement, LeftoversAreRemovedAndNothingElse)
{
    ScopedTempDir dir;
    WriteFileBytes(dir / "Students.tef.partial", "cut");
    WriteFileBytes(dir / "Update 20260316101500.TDU.PARTIAL", "cut");
    fs::create_symlink(dir / "elsewhere", dir / "planted.partial");
    fs::create_directory(dir / "folder.partial");
    WriteFileBytes(dir / "Students.tef", "whole");
    WriteFileBytes(dir / "partial", "a name, not a suffix");

    EXPECT_EQ(0, platform::RemovePartialFiles(dir.Path()));

    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"Students.tef", "folder.partial", "partial"}), left);
}

// Completes a partial file of path holding bytes, as a writer hands it to a
// set.
void CompletedPartial(const std::string& path, const std::string& bytes)
{
    FileDescriptor file;
    ASSERT_EQ(0, platform::OpenPartial(path, file));
    ASSERT_EQ(0, platform::WriteFully(file.Get(), bytes.data(), bytes.size()));
    ASSERT_EQ(0, platform::CompletePartial(file, path));
}

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the sets of these tests hold: data files, a main file, a settings
// file, and a cache in a sub-folder.
const platform::SetNames kNames = {"*.tef", "*.tde", "Custom.txt", "Cache/Cache.db"};

// An earlier set: a main file and two data files, one of which the new set
// leaves out.
class PartialSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Main.TDE", "A.tef", "Gone.tef"}) {
            WriteFileBytes(dir / name, std::string("old ") + name);
        }
    }

    // The new set: A.tef and the main file replaced, Gone.tef removed, a
    // settings file written only where none stands.
    void Fill(platform::PartialSet& set)
    {
        CompletedPartial(dir / "A.tef", "new A");
        EXPECT_EQ(0, set.Add(dir / "A.tef", Publication::kReplace));
        EXPECT_EQ(0, set.Remove(dir / "Gone.tef"));
        CompletedPartial(dir / "Custom.txt", "new custom");
        EXPECT_EQ(0, set.Add(dir / "Custom.txt", Publication::kKeepExisting));
        CompletedPartial(dir / "Main.TDE", "new main");
        EXPECT_EQ(0, set.Add(dir / "Main.TDE", Publication::kReplace));
    }

    void ExpectNewSet()
    {
        EXPECT_EQ((std::vector<std::string>{"A.tef", "Custom.txt", "Main.TDE"}), Listing(dir.Path()));
        EXPECT_EQ("new A", ReadFileBytes(dir / "A.tef"));
        EXPECT_EQ("new main", ReadFileBytes(dir / "Main.TDE"));
    }

    ScopedTempDir dir;
    const std::string journal = dir / "Run.journal";
};

TEST_F(PartialSetTest, PublishGivesEveryFileItsNameAndLeavesNoJournal)
{
    platform::PartialSet set(journal, kNames);
    Fill(set);
    EXPECT_EQ("old A.tef", ReadFileBytes(dir / "A.tef")) << "named before the publication";
    bool allNamed = false;
    ASSERT_EQ(0, set.Publish(&allNamed));
    EXPECT_TRUE(allNamed);
    ExpectNewSet();
    EXPECT_EQ("new custom", ReadFileBytes(dir / "Custom.txt"));
}

TEST_F(PartialSetTest, DiscardedOneLeavesTheEarlierSetAsItWas)
{
    {
        platform::PartialSet set(journal, kNames);
        Fill(set);
    }
    EXPECT_EQ((std::vector<std::string>{"A.tef", "Gone.tef", "Main.TDE"}), Listing(dir.Path()));
    EXPECT_EQ("old A.tef", ReadFileBytes(dir / "A.tef"));
}

// The user's file that took the name meanwhile stays; the set's copy goes,
// and the publication says so.
TEST_F(PartialSetTest, AKeptNameTakenMeanwhileStaysTheUsers)
{
    platform::PartialSet set(journal, kNames);
    Fill(set);
    WriteFileBytes(dir / "Custom.txt", "the user's");
    bool allNamed = true;
    ASSERT_EQ(0, set.Publish(&allNamed));
    EXPECT_FALSE(allNamed);
    EXPECT_EQ("the user's", ReadFileBytes(dir / "Custom.txt"));
    EXPECT_FALSE(fs::exists(dir / "Custom.txt.partial"));
}

// A file of another folder, or a name the set does not hold, is refused
// when it is added: the set never names or removes it.
TEST_F(PartialSetTest, AFileTheSetDoesNotHoldIsRefused)
{
    ScopedTempDir elsewhere;
    CompletedPartial(elsewhere / "B.tef", "another folder's");
    CompletedPartial(dir / "Notes.txt", "a user's");
    platform::PartialSet set(journal, kNames);
    EXPECT_EQ(EINVAL, set.Add(elsewhere / "B.tef", Publication::kReplace));
    EXPECT_EQ(EINVAL, set.Add(dir / "Notes.txt", Publication::kReplace));
    EXPECT_EQ(EINVAL, set.Remove(dir / "Cache/../Main.TDE"));
    EXPECT_TRUE(set.IsEmpty());
    Fill(set);

    ASSERT_EQ(0, set.Publish());
    EXPECT_EQ("new main", ReadFileBytes(dir / "Main.TDE"));
    EXPECT_EQ("another folder's", ReadFileBytes(elsewhere / "B.tef.partial"));
    EXPECT_EQ("a user's", ReadFileBytes(dir / "Notes.txt.partial"));
    EXPECT_FALSE(fs::exists(elsewhere / "B.tef"));
    EXPECT_FALSE(fs::exists(dir / "Notes.txt"));
}

// A file of a sub-folder the names admit takes its name with the others.
TEST_F(PartialSetTest, AFileOfAnAdmittedSubFolderTakesItsName)
{
    fs::create_directory(dir / "Cache");
    WriteFileBytes(dir / "Cache/Cache.db", "old cache");
    CompletedPartial(dir / "Cache/Cache.db", "fresh cache");
    CompletedPartial(dir / "Cache/Other.tef", "not the cache");
    platform::PartialSet set(journal, kNames);
    EXPECT_EQ(EINVAL, set.Add(dir / "Cache/Other.tef", Publication::kReplace)) << "'*' stands for no folder";
    ASSERT_EQ(0, set.Add(dir / "Cache/Cache.db", Publication::kReplace));

    ASSERT_EQ(0, set.Publish());
    EXPECT_EQ("fresh cache", ReadFileBytes(dir / "Cache/Cache.db"));
    EXPECT_FALSE(fs::exists(journal));
}

// A publication stopped half way (here a folder stands at the main file's
// name) leaves its journal; once the obstacle is gone, Resume completes the
// set, and a second Resume finds nothing left to do.
TEST_F(PartialSetTest, ResumeCompletesAPublicationCutShort)
{
    fs::remove(dir / "Main.TDE");
    platform::PartialSet set(journal, kNames);
    Fill(set);
    fs::create_directory(dir / "Main.TDE");
    fs::create_directory(dir / "Main.TDE/inside");
    EXPECT_NE(0, set.Publish());
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ("new A", ReadFileBytes(dir / "A.tef"));
    EXPECT_TRUE(fs::exists(dir / "Main.TDE.partial"));

    fs::remove_all(dir / "Main.TDE");
    int unreadable = -1;
    ASSERT_EQ(0, platform::PartialSet::Resume(journal, kNames, unreadable));
    EXPECT_EQ(0, unreadable);
    ExpectNewSet();
    EXPECT_EQ(0, platform::PartialSet::Resume(journal, kNames, unreadable));
}

// A partial file of the set that someone took away fails the publication,
// naming it, and takes no name for done. Found before any name changed, the
// earlier set stays as it was and the journal goes; the other partial files
// are the set's to discard.
TEST_F(PartialSetTest, APartialFileMissingBeforeAnyNameChangesFailsWithTheEarlierSetWhole)
{
    {
        platform::PartialSet set(journal, kNames);
        Fill(set);
        fs::remove(dir / "Main.TDE.partial");
        EXPECT_EQ(ENOENT, set.Publish());
        EXPECT_EQ("Main.TDE.partial", set.MissingPartial());
    }
    EXPECT_EQ((std::vector<std::string>{"A.tef", "Gone.tef", "Main.TDE"}), Listing(dir.Path()));
    EXPECT_EQ("old A.tef", ReadFileBytes(dir / "A.tef"));
    EXPECT_EQ("old Main.TDE", ReadFileBytes(dir / "Main.TDE"));
}

// Taken away once names have begun to change, it fails the publication
// there and the journal stands; only the next process, resuming that
// journal, takes the missing file as named by the process before it.
TEST_F(PartialSetTest, APartialFileTakenAwayWhileTheSetTakesItsNamesLeavesTheJournal)
{
    // The kept file is the one named without replacing (renameat2), after
    // A.tef and before Main.TDE.
    const ChildResult child = RunInChildActingAtCall(
        {SYS_renameat2}, [&] { fs::remove(dir / "Main.TDE.partial"); },
        [&] {
            platform::PartialSet set(journal, kNames);
            Fill(set);
            if (set.Publish() != ENOENT || set.MissingPartial() != "Main.TDE.partial") {
                throw std::runtime_error("taken for done");
            }
        });
    EXPECT_EQ(0, child.exitCode);
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ("new A", ReadFileBytes(dir / "A.tef"));
    EXPECT_EQ("old Main.TDE", ReadFileBytes(dir / "Main.TDE"));

    int unreadable = -1;
    ASSERT_EQ(0, platform::PartialSet::Resume(journal, kNames, unreadable));
    EXPECT_EQ(0, unreadable);
    EXPECT_EQ((std::vector<std::string>{"A.tef", "Custom.txt", "Main.TDE"}), Listing(dir.Path()));
}

// A journal no set could have written changes nothing: it is set aside
// under a name that says so, for a person to look at, and the next
// publication starts afresh.
struct UnreadableJournalCase {
    const char* name;
    std::string text;
    int why;
    // What else the folder holds.
    void (*plant)(const std::string& folder);
};

void PrintTo(const UnreadableJournalCase& c, std::ostream* os) { *os << c.name; }

class UnreadableJournal : public PartialSetTest, public ::testing::WithParamInterface<UnreadableJournalCase> {};

TEST_P(UnreadableJournal, IsSetAsideAndChangesNothing)
{
    const UnreadableJournalCase& c = GetParam();
    CompletedPartial(dir / "A.tef", "new A");
    WriteFileBytes(dir / "Run.lock", "held");
    if (c.plant != nullptr) {
        c.plant(dir.Path());
    }
    WriteFileBytes(journal, c.text);

    int unreadable = 0;
    ASSERT_EQ(0, platform::PartialSet::Resume(journal, kNames, unreadable));

    EXPECT_EQ(c.why, unreadable);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(c.text, ReadFileBytes(journal + platform::kUnreadableJournalSuffix));
    EXPECT_EQ("old A.tef", ReadFileBytes(dir / "A.tef"));
    EXPECT_EQ("held", ReadFileBytes(dir / "Run.lock"));
    EXPECT_EQ("old Gone.tef", ReadFileBytes(dir / "Gone.tef"));
}

const UnreadableJournalCase kUnreadableJournalCases[] = {
    {"CutShort", "replace A.tef\n", EINVAL, nullptr},
    {"UnknownWord", "replace A.tef\nrename B.tef\nend\n", EINVAL, nullptr},
    {"MoreAfterItsEnd", "replace A.tef\nend\nremove Gone.tef\n", EINVAL, nullptr},
    {"NameOfAnotherFolder", "replace ../A.tef\nend\n", EINVAL, nullptr},
    {"TheLockFile", "remove Gone.tef\nremove Run.lock\nend\n", EINVAL, nullptr},
    {"PartialFileThatIsAFifo", "replace A.tef\nreplace B.tef\nend\n", EINVAL,
     [](const std::string& folder) { mkfifo((folder + "/B.tef.partial").c_str(), 0600); }},
    {"PartialFileThatIsALink", "replace B.tef\nend\n", EINVAL,
     [](const std::string& folder) { fs::create_symlink(folder + "/Gone.tef", folder + "/B.tef.partial"); }},
    {"LargerThanAnySet", "remove Gone.tef\n" + std::string(platform::kMaxJournalSize, '#') + "\nend\n", EFBIG,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableJournal, ::testing::ValuesIn(kUnreadableJournalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A journal whose name leads through a link in the folder leads elsewhere:
// it is set aside, and what the link leads to stays as it was.
TEST_F(PartialSetTest, AJournalLeadingThroughALinkedFolderIsSetAside)
{
    ScopedTempDir elsewhere;
    WriteFileBytes(elsewhere / "Cache.db", "theirs");
    CompletedPartial(elsewhere / "Cache.db", "their partial");
    fs::create_directory_symlink(elsewhere.Path(), dir / "Cache");
    for (const char* text : {"remove Cache/Cache.db\nend\n", "replace Cache/Cache.db\nend\n"}) {
        SCOPED_TRACE(text);
        WriteFileBytes(journal, text);
        int unreadable = 0;
        ASSERT_EQ(0, platform::PartialSet::Resume(journal, kNames, unreadable));
        EXPECT_EQ(EINVAL, unreadable);
        EXPECT_EQ("theirs", ReadFileBytes(elsewhere / "Cache.db"));
        EXPECT_EQ("their partial", ReadFileBytes(elsewhere / "Cache.db.partial"));
        EXPECT_EQ(text, ReadFileBytes(journal + platform::kUnreadableJournalSuffix));
    }
}

// A folder of the set swapped for a link to a folder elsewhere after the
// journal's checks, as the change is made: the change acts in the folder the
// set reached (moved aside here), and what the link leads to stays as it
// was.
struct SwappedFolderCase {
    const char* name;
    const char* journal;
    std::vector<long> calls;  // the change is made by the first of these
    const char* reachedCache;  // what the reached folder's Cache.db holds then; null: none
};

void PrintTo(const SwappedFolderCase& c, std::ostream* os) { *os << c.name; }

class FolderSwappedForALink : public PartialSetTest, public ::testing::WithParamInterface<SwappedFolderCase> {};

TEST_P(FolderSwappedForALink, AtTheChangeSendsNothingElsewhere)
{
    const SwappedFolderCase& c = GetParam();
    fs::create_directory(dir / "Cache");
    WriteFileBytes(dir / "Cache/Cache.db", "old cache");
    CompletedPartial(dir / "Cache/Cache.db", "fresh cache");
    ScopedTempDir elsewhere;
    WriteFileBytes(elsewhere / "Cache.db", "theirs");
    WriteFileBytes(elsewhere / "Cache.db.partial", "their partial");
    WriteFileBytes(journal, c.journal);

    const ChildResult child = RunInChildActingAtCall(
        c.calls,
        [&] { SwapFolderForALink(dir / "Cache", dir / "Reached", elsewhere.Path()); },
        [&] {
            int unreadable = 0;
            if (platform::PartialSet::Resume(journal, kNames, unreadable) != 0 || unreadable != 0) {
                throw std::runtime_error("not completed");
            }
        });

    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ((std::vector<std::string>{"Cache.db", "Cache.db.partial"}), Listing(elsewhere.Path()));
    EXPECT_EQ("theirs", ReadFileBytes(elsewhere / "Cache.db"));
    EXPECT_EQ("their partial", ReadFileBytes(elsewhere / "Cache.db.partial"));
    EXPECT_EQ(c.reachedCache != nullptr, fs::exists(dir / "Reached/Cache.db"));
    if (c.reachedCache != nullptr) {
        EXPECT_EQ(c.reachedCache, ReadFileBytes(dir / "Reached/Cache.db"));
    }
    EXPECT_FALSE(fs::exists(journal));
}

const SwappedFolderCase kSwappedFolderCases[] = {
    {"Replaced", "replace Cache/Cache.db\nend\n", {SYS_rename, SYS_renameat, SYS_renameat2}, "fresh cache"},
    {"Removed", "remove Cache/Cache.db\nend\n", {SYS_unlink, SYS_unlinkat}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, FolderSwappedForALink, ::testing::ValuesIn(kSwappedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands at the journal's name and is no file is no journal either,
// and nothing renames it: the failure says what it is.
TEST_F(PartialSetTest, AJournalThatIsNoFileIsLeftWhereItIs)
{
    fs::create_symlink(dir / "A.tef", journal);
    int unreadable = 0;
    EXPECT_EQ(platform::kErrorSymbolicLink, platform::PartialSet::Resume(journal, kNames, unreadable));
    EXPECT_TRUE(fs::is_symlink(journal));
    EXPECT_EQ("old A.tef", ReadFileBytes(dir / "A.tef"));
}

// Reserved bytes take their name later by a link, replacing what stands
// there; a reservation never named leaves nothing behind.
TEST(ReservedFile, TakesItsNameWithoutWriting)
{
    ScopedTempDir dir;
    {
        platform::ReservedFile unused;
        ASSERT_EQ(0, unused.Reserve(dir / "finished.tmp", "finished\r\n", 10));
    }
    EXPECT_TRUE(Listing(dir.Path()).empty());

    WriteFileBytes(dir / "finished.tmp", "stale");
    platform::ReservedFile reserve;
    ASSERT_EQ(0, reserve.Reserve(dir / "finished.tmp", "finished\r\n", 10));
    EXPECT_TRUE(reserve.IsReserved());
    ASSERT_EQ(0, reserve.Publish());
    EXPECT_FALSE(reserve.IsReserved());
    EXPECT_EQ("finished\r\n", ReadFileBytes(dir / "finished.tmp"));
    EXPECT_EQ((std::vector<std::string>{"finished.tmp"}), Listing(dir.Path()));
}

// Where the file system has no unnamed files (a network share, vfat), the
// bytes wait under a reserve name and still take their name when nothing
// more can be written; a reservation never named takes its reserve along.
TEST(ReservedFile, WithoutUnnamedFilesStillTakesItsNameWithoutWriting)
{
    ScopedTempDir dir;
    const std::string name = dir / "finished.tmp";
    WriteFileBytes(name, "stale");
    const ChildResult child = RunInChild(
        [&] {
            RefuseUnnamedFiles(EOPNOTSUPP);
            const auto require = [](bool holds, const char* what) {
                if (!holds) {
                    throw std::runtime_error(what);
                }
            };
            {
                platform::ReservedFile unused;
                require(unused.Reserve(name, "finished\r\n", 10) == 0, "not reserved");
            }
            require(Listing(dir.Path()) == std::vector<std::string>{"finished.tmp"}, "the reserve stayed");
            platform::ReservedFile reserve;
            require(reserve.Reserve(name, "finished\r\n", 10) == 0, "not reserved");
            LimitFileSize(0);
            require(reserve.Publish() == 0, "not named");
        },
        30);
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("finished\r\n", ReadFileBytes(name));
    EXPECT_EQ((std::vector<std::string>{"finished.tmp"}), Listing(dir.Path()));
}

}  // namespace
