// Folder values as the host may give them. A value is used as the
// documented rules make it ('\' and '"' are separators, a relative folder
// is taken from the current one, "." and ".." are resolved in the text),
// and every file of the run (status files, log, import and update files,
// cache) then goes to that one folder; a name Windows-1252 cannot hold, or
// bytes that are not UTF-8, are refused before anything is written.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct FolderCase {
    const char* name;
    const char* path;        // --path as given, from the working folder
    const char* logPath;     // --logpath as given, or null
    const char* landsIn;     // where the run's files go, from the working folder; null when refused
    const char* logLandsIn;  // where the log goes; null: with the other files
    const char* refusal;     // the refused run's error line; <cwd> is the working folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const char kRefusal[] = " cannot be used: its name must be UTF-8 text of characters that Windows-1252 has.";

std::string Refusal(const std::string& folder)
{
    return "error\tFolder Error\tThe folder <cwd>/" + folder + kRefusal;
}

const FolderCase kFolderCases[] = {
    {"Cyrillic", "школа", nullptr, nullptr, nullptr, "школа"},
    {"Cjk", "学校", nullptr, nullptr, nullptr, "学校"},
    // Bytes that are not UTF-8 reach the program as U+FFFD.
    {"NotUtf8", "caf\xe9", nullptr, nullptr, nullptr, "caf\xef\xbf\xbd"},
    {"CyrillicLogFolder", "out", "логи", nullptr, nullptr, "логи"},
    {"LatinLetters", "café", nullptr, "café", nullptr, nullptr},
    // Windows-1252 has the euro sign, Latin-1 does not.
    {"WindowsOnlyLetter", "€uro", nullptr, "€uro", nullptr, nullptr},
    {"Backslashes", "sub\\out", nullptr, "sub/out", nullptr, nullptr},
    // The host quotes a value that ends in a separator: C:\out\" .
    {"HostQuote", "quoted\\out\"", nullptr, "quoted/out", nullptr, nullptr},
    {"DotDot", "a/../b", nullptr, "b", nullptr, nullptr},
    {"LogFolderWithBackslashes", "out", "logs\\here", "out", "logs/here", nullptr},
};

class FolderValue : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderValue, LeadsToOneFolderOrIsRefusedBeforeAnythingIsWritten)
{
    const FolderCase& c = GetParam();
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    run.SetPathValue(c.path);
    std::vector<std::string> extra;
    if (c.logPath != nullptr) {
        extra.push_back(std::string("--logpath=") + c.logPath);
    }
    const ProgramResult result = run.Run(kSampleToday, extra);
    std::string cwd = run.WorkingFolder();
    cwd.pop_back();

    if (c.refusal != nullptr) {
        EXPECT_EQ(1, result.exitCode);
        std::string line = Refusal(c.refusal);
        line.replace(line.find("<cwd>"), 5, cwd);
        EXPECT_NE(std::string::npos, result.err.find(line + "\n")) << result.err;
        EXPECT_TRUE(fs::is_empty(run.WorkingFolder())) << "written before the refusal";
        return;
    }

    EXPECT_EQ(0, result.exitCode) << result.out;
    const fs::path folder = fs::path(cwd) / c.landsIn;
    const fs::path logFolder = fs::path(cwd) / (c.logLandsIn != nullptr ? c.logLandsIn : c.landsIn);
    for (const char* name : {"BridgeStatus.tmp", "finished.tmp", "Korvadel.TDE", "Students.tef", "SchoolConfig.xml",
                             "Attendance/Attendance.db"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name << " is not in " << folder;
    }
    EXPECT_EQ(1u, UpdateFileNames(folder.string()).size());
    bool logged = false;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cwd)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path parent = entry.path().parent_path();
        const bool isLog = entry.path().filename().string().rfind("Korvadel-042-", 0) == 0 &&
                           entry.path().extension() == ".log";
        logged = logged || (isLog && parent == logFolder);
        EXPECT_TRUE(parent == folder || parent == folder / "Attendance" || (isLog && parent == logFolder))
            << entry.path() << " is outside the run's folder";
    }
    EXPECT_TRUE(logged) << "no log in " << logFolder;
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderValue, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
