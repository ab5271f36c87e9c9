/*
 * Plants links and FIFOs in the way of a program under test and checks afterwards that a link's
 * target was not written through. Plant and ExpectTargetUntouched must get the same kind and
 * target, since the kind decides whether the target should hold its bytes or be absent.
 */
#include "support/PlantedEntry.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

const char* PlantedName(Planted planted)
{
    switch (planted) {
    case Planted::kLinkToFile: return "LinkToFile";
    case Planted::kDanglingLink: return "DanglingLink";
    case Planted::kFifo: return "Fifo";
    }
    return "";
}

void PrintTo(Planted planted, std::ostream* os)
{
    *os << PlantedName(planted);
}

void Plant(Planted planted, const std::string& name, const std::string& target)
{
    if (planted == Planted::kFifo) {
        if (mkfifo(name.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make a FIFO at " + name);
        }
        return;
    }
    if (planted == Planted::kLinkToFile) {
        WriteFileBytes(target, "kept");
    }
    // The link is made without looking at the target, so the same call serves the dangling kind.
    std::filesystem::create_symlink(target, name);
}

void ExpectTargetUntouched(Planted planted, const std::string& target)
{
    if (planted == Planted::kLinkToFile) {
        EXPECT_EQ("kept", ReadFileBytes(target));
    } else {
        // symlink_status does not follow links, so even a dangling link at the target counts as
        // something made there.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target))) << target;
    }
}

void SwapFolderForALink(const std::string& name, const std::string& aside, const std::string& target)
{
    // The rename comes first because a link cannot be made at a name still in use.
    std::filesystem::rename(name, aside);
    std::filesystem::create_directory_symlink(target, name);
}
