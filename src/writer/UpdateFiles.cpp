#include "writer/UpdateFiles.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "attendance/AttendanceExport.h"
#include "platform/CodePage.h"
#include "utility/XException.h"

namespace {

// Lines are read in blocks of this size; a file that carries rows shows one
// within the first block or two.
constexpr std::size_t kBlockSize = 64 * 1024;

// Where the file stands in its sections while its lines go by.
class RowFinder {
public:
    // The title line of the table's sections ("// Cached Daily Attendance").
    explicit RowFinder(const char* title) : title_(std::string("// ") + title) {}

    // Takes one line, its end cut off; true once a row of the table went by.
    bool Take(const std::string& line)
    {
        if (afterHeader_ && line != "*") {
            return true;
        }
        static const std::string header = std::string(Attendance::kUpdateStudentColumn) + '\t';
        afterHeader_ = afterTitle_ && line.compare(0, header.size(), header) == 0;
        afterTitle_ = line == title_;
        return false;
    }

private:
    std::string title_;
    bool afterTitle_ = false;
    bool afterHeader_ = false;
};

// Reads the file line by line until a row of the table goes by: true then;
// 0 or the errno of the open or the read in error.
bool CarriesRows(const std::string& path, const char* title, int& error)
{
    platform::FileDescriptor file;
    error = platform::OpenFile(path, true, false, platform::OpenCreation::kOpenExisting, file);
    if (error != 0) {
        return false;
    }
    RowFinder finder(title);
    std::string line;
    // Passes the line gathered so far, its end cut off, to the finder.
    const auto take = [&finder, &line] {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const bool row = finder.Take(line);
        line.clear();
        return row;
    };
    std::string block(kBlockSize, '\0');
    for (;;) {
        std::size_t done = 0;
        error = platform::ReadFully(file.Get(), block.data(), block.size(), done);
        if (error != 0) {
            return false;
        }
        for (std::size_t i = 0; i < done; ++i) {
            if (block[i] != '\n') {
                line += block[i];
            } else if (take()) {
                return true;
            }
        }
        if (done < block.size()) {
            return !line.empty() && take();
        }
    }
}

}  // namespace

int ListUpdateFiles(const XFileSpec& folder, std::vector<platform::FolderEntry>& files)
{
    const int error = platform::ListFolder(platform::Utf8FromCp1252(folder.path), "*.tdu", files);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const platform::FolderEntry& entry) {
                                   return entry.kind == platform::EntryKind::kFolder;
                               }),
                files.end());
    return error;
}

bool UpdateFilesCarryRows(const XFileSpec& folder, const Attendance::CachedTable& table)
{
    std::vector<platform::FolderEntry> files;
    int error = ListUpdateFiles(folder, files);
    if (error != 0) {
        ThrowError(error, "Could not list the update files in %s (%s)", folder.path,
                   platform::ErrorText(error).c_str());
    }
    for (const platform::FolderEntry& entry : files) {
        XFileSpec file(folder);
        file.SetName(platform::Cp1252FromUtf8(entry.name).c_str());
        if (CarriesRows(platform::Utf8FromCp1252(file.path), table.title, error)) {
            return true;
        }
        // One that went since the listing carries nothing any more.
        if (error != 0 && error != ENOENT) {
            const std::string reason = error == platform::kErrorSymbolicLink     ? "it is a symbolic link"
                                       : error == platform::kErrorNotRegularFile ? "it is not a regular file"
                                                                                 : platform::ErrorText(error);
            ThrowError(error, "Could not read the update file %s (%s)", file.path, reason.c_str());
        }
    }
    return false;
}
