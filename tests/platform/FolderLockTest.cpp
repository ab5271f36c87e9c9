// One process at a time per folder: a second holder is refused while the
// first holds the lock, the lock file goes with its holder, and a holder
// that dies, SIGKILL included, leaves a lock the next one takes at once. A
// lock file no one holds never stands under its name. A holder whose file
// someone removed keeps newcomers waiting and takes the name again, or,
// where the folder cannot be locked, leaves it to the newcomer that took it.
#include "platform/FolderLock.h"

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/HeldFolder.h"
#include "platform/PartialFiles.h"
#include "platform/RefusedCalls.h"
#include "support/FileOnlyLock.h"
#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

TEST(FolderLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    ScopedTempDir dir;
    const std::string path = dir / "BridgeRun.lock";
    platform::FolderLock first;
    platform::FolderLock second;
    ASSERT_EQ(0, first.TryLock(path));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(platform::kErrorLockHeld, second.TryLock(path));
    EXPECT_FALSE(second.IsHeld());

    first.Unlock();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(0, second.TryLock(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(FolderLock, NeverOutlivesAKilledHolder)
{
    ScopedTempDir dir;
    const std::string path = dir / "BridgeRun.lock";
    const ChildResult child = RunInChild([&] {
        platform::FolderLock held;
        if (held.TryLock(path) == 0) {
            KillSelf();
        }
    });
    ASSERT_TRUE(child.killed);
    ASSERT_TRUE(std::filesystem::exists(path)) << "the killed holder had no time to remove it";
    platform::FolderLock next;
    EXPECT_EQ(0, next.TryLock(path));
}

// A holder's lock file someone removed while it works (a script that
// clears stale locks).
class RemovedLockFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, holder.TryLock(path));
        std::filesystem::remove(path);
    }

    ScopedTempDir dir;
    const std::string path = dir / "BridgeRun.lock";
    platform::FolderLock holder;
};

// The holder takes the lock at the name again, so a newcomer finds it held,
// and its file goes with it as ever.
TEST_F(RemovedLockFile, HolderTakesTheNameAgain)
{
    EXPECT_EQ(0, holder.Keep());

    EXPECT_TRUE(holder.IsHeld());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    platform::FolderLock newcomer;
    EXPECT_EQ(platform::kErrorLockHeld, newcomer.TryLock(path));
    holder.Unlock();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "a lock file outlived its holder, or a partial one stayed";
    EXPECT_EQ(0, newcomer.TryLock(path));
}

// A newcomer finds the folder held even while its lock file is gone, and
// waits without making one.
TEST_F(RemovedLockFile, NewcomerFindsTheFolderHeldAndMakesNothing)
{
    platform::FolderLock newcomer;
    EXPECT_EQ(platform::kErrorLockHeld, newcomer.TryLock(path));

    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the newcomer made a lock file";
    EXPECT_EQ(0, holder.Keep());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// Where the folder cannot be locked, a newcomer took the name first: what
// the holder then does with its lock (keeps it, or lets it go) leaves the
// newcomer's file and lock alone.
struct LostNameCase {
    const char* name;
    bool keeps;  // Keep, else Unlock
};

void PrintTo(const LostNameCase& c, std::ostream* os) { *os << c.name; }

class RemovedLockFileTakenByANewcomer : public RemovedLockFile, public ::testing::WithParamInterface<LostNameCase> {};

TEST_P(RemovedLockFileTakenByANewcomer, LeavesTheNewcomersFileAlone)
{
    const FileOnlyLock newcomer(path);

    if (GetParam().keeps) {
        EXPECT_EQ(platform::kErrorLockHeld, holder.Keep());
    } else {
        holder.Unlock();
    }

    EXPECT_FALSE(holder.IsHeld());
    EXPECT_TRUE(newcomer.StandsAtItsName()) << "the newcomer's lock file went";
    platform::FolderLock third;
    EXPECT_EQ(platform::kErrorLockHeld, third.TryLock(path));
}

const LostNameCase kLostNameCases[] = {
    {"Kept", true},
    {"Unlocked", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RemovedLockFileTakenByANewcomer, ::testing::ValuesIn(kLostNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderLock, LinkAtTheNameIsRefused)
{
    ScopedTempDir dir;
    std::filesystem::create_symlink(dir / "elsewhere", dir / "BridgeRun.lock");
    platform::FolderLock lock;
    EXPECT_EQ(platform::kErrorSymbolicLink, lock.TryLock(dir / "BridgeRun.lock"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

// While the lock is held, every file call on a path below the folder's acts
// in the folder that was locked, also once it was moved away and a link to
// a folder elsewhere stands at its name; once the lock goes, a path is the
// path again.
TEST(FolderLock, KeepsEveryCallInTheFolderItLockedWhateverStandsAtItsNameLater)
{
    ScopedTempDir dir;
    const std::string out = dir / "out";
    const std::string elsewhere = dir / "elsewhere";
    for (const std::string& folder : {out, elsewhere}) {
        std::filesystem::create_directory(folder);
        WriteFileBytes(folder + "/Gone.tef", "to go");
    }
    platform::FolderLock lock;
    ASSERT_EQ(0, lock.TryLock(out + "/BridgeRun.lock"));

    SwapFolderForALink(out, dir / "moved", elsewhere);

    EXPECT_EQ(0, platform::WriteWhole(out + "/Students.tef", "ours", 4, platform::Publication::kReplace));
    EXPECT_EQ(0, platform::RemoveFile(out + "/Gone.tef"));
    platform::EntryKind kind = platform::EntryKind::kOther;
    EXPECT_EQ(0, platform::GetEntryKind(out + "/BridgeRun.lock", kind));
    std::vector<platform::FolderEntry> listing;
    EXPECT_EQ(0, platform::ListFolder(out, "*.tef", listing));
    ASSERT_EQ(1u, listing.size());
    EXPECT_EQ("Students.tef", listing[0].name);
    platform::HeldFolder cacheFolder;
    EXPECT_EQ(0, cacheFolder.Open(platform::HeldFolder(out), "Attendance", platform::HeldFolder::Missing::kMake));
    lock.Unlock();
    EXPECT_EQ(0, platform::GetEntryKind(out + "/Gone.tef", kind)) << "the path, through the link, after the unlock";

    EXPECT_EQ("ours", ReadFileBytes(dir / "moved/Students.tef"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "moved/Attendance"));
    EXPECT_FALSE(std::filesystem::exists(dir / "moved/Gone.tef"));
    EXPECT_FALSE(std::filesystem::exists(dir / "moved/BridgeRun.lock"));
    EXPECT_EQ("to go", ReadFileBytes(elsewhere + "/Gone.tef"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(elsewhere), {})) << "written elsewhere";
}

// While the lock is held, making a path's folders makes only those below
// the locked folder, in it: its parents, moved away meanwhile, are not made
// again at their old path.
TEST(FolderLock, MakesNoFolderAboveTheFolderItLocked)
{
    ScopedTempDir dir;
    const std::string out = dir / "parent/out";
    std::filesystem::create_directories(out);
    platform::FolderLock lock;
    ASSERT_EQ(0, lock.TryLock(out + "/BridgeRun.lock"));

    std::filesystem::rename(dir / "parent", dir / "moved");

    EXPECT_EQ(0, platform::MakeFolderPath(out));
    EXPECT_EQ(0, platform::MakeFolderPath(out + "/Attendance/deep"));
    EXPECT_FALSE(std::filesystem::exists(dir / "parent")) << "made again at its old path";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "moved/out/Attendance/deep"));
}

// Names that appeared in a folder while the object lived.
class NamesSeen {
public:
    explicit NamesSeen(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            throw std::runtime_error("cannot watch " + folder);
        }
    }
    ~NamesSeen() { close(fd_); }
    NamesSeen(const NamesSeen&) = delete;
    NamesSeen& operator=(const NamesSeen&) = delete;

    std::set<std::string> Take() const
    {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names.insert(event->len > 0 ? event->name : "");
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

// A file system that refuses the lock: the failure is the lock's, and no
// file ever had the lock file's name, so none that another process might
// have opened and locked meanwhile was removed.
TEST(FolderLock, LockTheFileSystemRefusesNeverTakesTheName)
{
    ScopedTempDir dir;
    const std::string path = dir / "BridgeRun.lock";
    const NamesSeen seen(dir.Path());
    const ChildResult child = RunInChild(
        [&] {
            RefuseLocks(ENOLCK);
            platform::FolderLock lock;
            platform::LockStep failed = platform::LockStep::kOpen;
            if (lock.TryLock(path, &failed) != ENOLCK || failed != platform::LockStep::kLock || lock.IsHeld()) {
                throw std::runtime_error("not refused by the lock");
            }
        },
        30);
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ(0u, seen.Take().count("BridgeRun.lock"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Where no file can take a name without replacing what stands there, the
// lock file is made at its name: the lock is taken all the same.
TEST(FolderLock, TakenWhereNoNameIsGivenWithoutReplacing)
{
    ScopedTempDir dir;
    const std::string path = dir / "BridgeRun.lock";
    const ChildResult child = RunInChild(
        [&] {
            RefuseNamingWithoutReplacing();
            platform::FolderLock lock;
            if (lock.TryLock(path) != 0 || !std::filesystem::exists(path)) {
                throw std::runtime_error("not taken");
            }
            platform::FolderLock second;
            if (second.TryLock(path) != platform::kErrorLockHeld) {
                throw std::runtime_error("taken twice");
            }
        },
        30);
    EXPECT_EQ(0, child.exitCode);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the lock file outlived its holder, or a partial one stayed";
}

}  // namespace
