/*
 * Implements the small helpers for tests: scoped folders and environment variables, file bytes and
 * text rewriting. The two scoped classes change the process or the disk in their constructor and
 * undo it in their destructor.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

std::string ToStd(const XString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

ScopedTempDir::ScopedTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvadel-test.XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence the mutable buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern + "/";
}

ScopedTempDir::~ScopedTempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name), had_(std::getenv(name) != nullptr)
{
    if (had_) {
        old_ = std::getenv(name);
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    // had_ tells a variable that was unset from one that was empty, so each returns to its exact
    // former state.
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

// A file that cannot be opened reads as "".
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// 'A' is 0x41: 4 gives 'E' and 1 gives 'B', so "A" becomes "EB".
std::string EncodePassword(const std::string& plain)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOP";
    std::string encoded;
    for (const unsigned char c : plain) {
        encoded += alphabet[c >> 4];
        encoded += alphabet[c & 15];
    }
    return encoded;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so "a" to "aa" ends. from must not be empty, as
    // it would match forever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string MaskTimes(const std::string& text)
{
    static const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, time, "hh:mm:ss");
}
