#pragma once
// What every harness shares: a failed property check that libFuzzer keeps as
// a crash, a scratch folder of the process's own for the readers that need a
// file, and splitting an input into parts. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Prints what failed and aborts, so libFuzzer writes the input out.
[[noreturn]] void Fail(const char* what);
inline void Require(bool ok, const char* what)
{
    if (!ok) {
        Fail(what);
    }
}

// An absolute folder path ending in '/', made once per process under the
// temporary folder (TMPDIR) and removed at exit.
const std::string& ScratchFolder();
// Creates or replaces the file with exactly these bytes.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// The input cut at every separator (the separators dropped): n separators
// give n + 1 parts.
std::vector<std::string> Split(const std::uint8_t* data, std::size_t size, char separator);

}  // namespace fuzz
