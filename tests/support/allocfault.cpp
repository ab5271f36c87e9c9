// Fails one array allocation (operator new[]) with std::bad_alloc, as a
// process that runs out of memory would, for the fault tests. The program
// allocates only the record sets' row buffers so, each of at least some
// kilobytes: the allocations a large result makes. Set either
//   KORVADEL_ALLOC_FAULT_AFTER  a text: the first array allocation after the
//                               program sent a statement holding it fails;
//   KORVADEL_ALLOC_FAULT_AT     N: the Nth array allocation of the process
//                               fails.
// KORVADEL_ALLOC_COUNT names a file that receives, when the process exits,
// how many array allocations it asked for (the failed one included).
#include <dlfcn.h>
#include <sql.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

unsigned long allocations;
// A statement holding the text was sent.
bool armed;
bool spent;

bool FailsNow()
{
    ++allocations;
    if (spent) {
        return false;
    }
    const char* at = std::getenv("KORVADEL_ALLOC_FAULT_AT");
    spent = armed || (at != nullptr && std::strtoul(at, nullptr, 10) == allocations);
    return spent;
}

struct CountAtExit {
    ~CountAtExit()
    {
        const char* path = std::getenv("KORVADEL_ALLOC_COUNT");
        if (path == nullptr) {
            return;
        }
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%lu\n", allocations);
            std::fclose(file);
        }
    }
} countAtExit;

}  // namespace

void* operator new[](std::size_t size)
{
    using New = void* (*)(std::size_t);
    static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znam"));
    if (FailsNow()) {
        throw std::bad_alloc();
    }
    return next(size);
}

extern "C" SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length)
{
    using ExecDirect = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    static const ExecDirect next = reinterpret_cast<ExecDirect>(dlsym(RTLD_NEXT, "SQLExecDirect"));
    const char* wanted = std::getenv("KORVADEL_ALLOC_FAULT_AFTER");
    if (wanted != nullptr && *wanted != '\0' && text != nullptr) {
        const std::size_t size = length >= 0 ? static_cast<std::size_t>(length)
                                              : std::strlen(reinterpret_cast<const char*>(text));
        armed = armed || memmem(text, size, wanted, std::strlen(wanted)) != nullptr;
    }
    return next(statement, text, length);
}
