// A file replaced whole: written under its partial name, then renamed onto
// its own. Until then the name keeps the old file; a failed or abandoned
// replacement leaves no partial file; what stands at the name and is not a
// file is never replaced.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Files.h"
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

}  // namespace
