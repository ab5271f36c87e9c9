// One process at a time per folder: a second holder is refused while the
// first holds the lock, the lock file goes with its holder, and a holder
// that dies, SIGKILL included, leaves a lock the next one takes at once.
#include "platform/FolderLock.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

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

TEST(FolderLock, LinkAtTheNameIsRefused)
{
    ScopedTempDir dir;
    std::filesystem::create_symlink(dir / "elsewhere", dir / "BridgeRun.lock");
    platform::FolderLock lock;
    EXPECT_EQ(platform::kErrorSymbolicLink, lock.TryLock(dir / "BridgeRun.lock"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

}  // namespace
