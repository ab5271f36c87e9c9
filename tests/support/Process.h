#pragma once
// Running the real executable, and capturing what this process writes to a
// standard stream, for tests of the host protocol.

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs argv[0] with the arguments in workingDir (empty: the current one),
// with no standard input, and collects both streams.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workingDir = "");

// Redirects a file descriptor (1 or 2) to a temporary file while alive.
class StreamCapture {
public:
    explicit StreamCapture(int fd);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Stops capturing and returns what was written.
    std::string Take();

private:
    void Restore();

    int fd_;
    int saved_;
    std::string file_;
};

// The lines of a text, without their LF.
std::vector<std::string> Lines(const std::string& text);
