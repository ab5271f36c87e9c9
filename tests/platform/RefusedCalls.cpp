/*
 * Turns a list of refusals into one seccomp program and installs it on the calling thread; the
 * public functions differ only in the list they pass. An installed filter cannot be removed, and
 * children inherit it.
 */
#include "platform/RefusedCalls.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the filter reads an argument's low half first");

// A call to refuse with the error; with a flag, only when that bit is set
// in its argument of that index.
struct Refusal {
    std::uint32_t number;
    int error;
    std::uint32_t argument = 0;
    std::uint32_t flag = 0;
};

void InstallFilter(const std::vector<Refusal>& refusals)
{
    // The accumulator holds the call number from here, for each refusal's first jump to compare.
    std::vector<sock_filter> program = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const Refusal& refusal : refusals) {
        const std::uint32_t refuse =
            SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(refusal.error) & SECCOMP_RET_DATA);
        if (refusal.flag == 0) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.number, 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
            continue;
        }
        // For argument 2 this is 16 + 2 * 8 = 32.
        const std::uint32_t argument = offsetof(seccomp_data, args) + refusal.argument * sizeof(std::uint64_t);
        // Another call skips the four instructions below, its number still loaded for the next
        // refusal.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.number, 0, 4));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, refusal.flag, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
        // Must return: the accumulator now holds the argument, not the call number.
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without no_new_privs an unprivileged process may not install a filter.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        throw std::runtime_error("cannot install the seccomp filter");
    }
}

}  // namespace

void RefuseLocks(int error)
{
    InstallFilter({{SYS_flock, error}});
}

void RefuseUnnamedFiles(int error)
{
    // O_TMPFILE without the O_DIRECTORY bit it carries.
    const std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
    // JSET matches any shared bit, so keeping O_DIRECTORY would also refuse plain directory opens.
    // The flags are argument 1 of open and 2 of openat.
    InstallFilter({{SYS_open, error, 1, unnamed}, {SYS_openat, error, 2, unnamed}});
}

void RefuseNamingWithoutReplacing()
{
    // Plain rename and renameat still pass, so replacing stays possible.
    InstallFilter({{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}});
}
