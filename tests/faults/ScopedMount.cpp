/*
 * Lays a mount over a folder through one of two factories and takes it off again in the
 * destructor. A failed system call comes back as an unmounted object with its reason in problem_,
 * not as an exception. mounted_ marks the one object that has to unmount.
 */
#include "faults/ScopedMount.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/mount.h>

namespace {

std::string Failure(const char* what, const std::string& folder)
{
    return std::string(what) + " " + folder + ": " + std::strerror(errno) +
           " (mounting needs root and a system that lets it)";
}

}  // namespace

ScopedMount ScopedMount::Tmpfs(const std::string& folder, const std::string& size)
{
    ScopedMount mount(folder);
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        mount.problem_ = Failure("cannot mount a tmpfs on", folder);
        return mount;
    }
    mount.mounted_ = true;
    return mount;
}

ScopedMount ScopedMount::ReadOnly(const std::string& folder)
{
    ScopedMount mount(folder);
    // Binding the folder onto itself gives it a mount of its own, so the read-only flag set next
    // leaves the rest of the file system writable.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        mount.problem_ = Failure("cannot bind-mount", folder);
        return mount;
    }
    // Set before the remount: Unmount returns early without it, and a failed remount would leave
    // the bind in place.
    mount.mounted_ = true;
    // Root writes through permission bits; only a read-only mount stops it.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // The reason is built before Unmount, whose own calls may change errno.
        mount.problem_ = Failure("cannot make read-only", folder);
        mount.Unmount();
    }
    return mount;
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : folder_(std::move(other.folder_)), mounted_(other.mounted_), problem_(std::move(other.problem_))
{
    // Otherwise the emptied source would unmount too when it is destroyed.
    other.mounted_ = false;
}

ScopedMount::~ScopedMount()
{
    Unmount();
}

void ScopedMount::Unmount()
{
    if (!mounted_) {
        return;
    }
    // A program of the test that still holds a file open must not keep the
    // mount alive: detach it then.
    if (::umount2(folder_.c_str(), 0) != 0) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    mounted_ = false;
}
