/*
 * Gives the fuzz targets a failure exit that aborts, a splitter for inputs, and a scratch folder
 * for each process, made when its path is first asked for and removed at normal exit.
 */
#include "FuzzSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fuzz {

namespace {

class Scratch {
public:
    Scratch()
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The random number and the clock reading keep processes running side by side from sharing
        // a folder that either would delete.
        folder_ = (error ? std::filesystem::path("/tmp") : base) /
                  ("korvadel-fuzz-" + std::to_string(random()) + "-" + std::to_string(stamp));
        std::filesystem::create_directories(folder_, error);
        Require(!error, "the scratch folder cannot be created");
        path_ = folder_.string() + "/";
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    // Static destructors don't run on abort, so a scratch folder already made stays on disk.
    std::abort();
}

const std::string& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.Path();
}

void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a write that fails only then still reaches the check.
    out.close();
    Require(static_cast<bool>(out), "the input cannot be written to the scratch folder");
}

std::vector<std::string> Split(const std::uint8_t* data, std::size_t size, char separator)
{
    // Starting with one part keeps the result from ever being empty: no bytes give one empty
    // string, and "a," cut at ',' gives "a" and "".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace fuzz
