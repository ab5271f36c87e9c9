/*
 * Runs the real program on a sample database, with an output folder of its own, and compares what
 * it leaves with expected files. The ways to run it share Arguments for the command line and a
 * scoped environment variable for the day, and some wrap the command in strace to inject a fault
 * or record calls. RecordedCalls does so on a copy of the folder, so a test can learn where to
 * place a fault without changing the folder under test. Files and ImportFiles read the folder back
 * through MaskStamps, and ExpectFiles compares the result or, on request, rewrites the expected
 * files.
 */
#include "engine/support/SampleRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/FolderWatch.h"
#include "support/TestSupport.h"

#ifndef KORVADEL_FIXTURES_DIR
#error "KORVADEL_FIXTURES_DIR must name tests/fixtures"
#endif

namespace {

// Gives the folder of the files common to all drivers, such as run/new/<set>; ExpectFiles looks
// for a driver's own versions in a folder below it.
std::string ExpectedFolder(const SampleCase& c, const std::string& set)
{
    return std::string(KORVADEL_FIXTURES_DIR) + "/run/" + SampleLayoutName(c.layout) + "/" + set;
}

}  // namespace

// Each path is built from the member before it, so the class has to declare dir_, folder_ and
// pathValue_ in that order.
SampleRun::SampleRun(EngineOnSample& sample) : sample_(sample), folder_(dir_ / "out"), pathValue_(folder_) {}

std::vector<std::string> SampleRun::Arguments(const std::vector<std::string>& extra) const
{
    // The host requires a user and a password; SQLite ignores them.
    const std::string& given = user_.empty() ? sample_.db.User() : user_;
    const std::string& givenPassword = user_.empty() ? sample_.db.Password() : password_;
    const std::string user = given.empty() ? "sample" : given;
    const std::string password = givenPassword.empty() ? "unused" : givenPassword;
    std::vector<std::string> argv = {KORVADEL_EXECUTABLE,
                                     "run",
                                     "--path=" + pathValue_,
                                     "--dsn=" + sample_.db.Dsn(),
                                     "--user=" + user,
                                     "--pwdencode=" + EncodePassword(password),
                                     "--school=042",
                                     "--filterdaily=true",
                                     "--filterperiod=true"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

ProgramResult SampleRun::Run(const std::string& today, const std::vector<std::string>& extra)
{
    // The day reaches the program through the environment and is set for this call alone, so that
    // later runs in the same process do not inherit it.
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    return RunProgram(Arguments(extra), dir_.Path(), 600);
}

namespace {

// The sanitizer's options for a traced program: LeakSanitizer cannot work
// under a tracer.
std::string WithoutLeakCheck()
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Sanitizer options are separated by colons and a later one overrides an earlier one, so this
    // goes after whatever is already set.
    return std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
}

}  // namespace

ProgramResult SampleRun::Run(const InjectedFault& fault, const std::string& today,
                             const std::vector<std::string>& extra)
{
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    const ScopedEnv noLeakCheck("ASAN_OPTIONS", WithoutLeakCheck());
    return RunProgram(UnderStrace(fault, Arguments(extra)), dir_.Path(), 600);
}

// Holds the program just after it renamed name.partial to name, and calls act meanwhile. strace
// delays the return of the rename, not its start, so the file already has its final name while the
// program waits. The caller has to check acted, since a run in which the file never appeared
// returns normally too.
ProgramResult SampleRun::RunHeldAfterRename(const std::string& name, const std::function<void()>& act, bool& acted,
                                            const std::string& today)
{
    const InjectedFault hold{InOutputFolder(folder_, {name + ".partial"}), kRenameCalls, "delay_exit=10s"};
    // Has to exist before the program starts, or the rename could pass unseen.
    ActWhenNamed watch(folder_, name, act);
    const ProgramResult result = Run(hold, today);
    acted = watch.Acted();
    return result;
}

// Makes this run continue from the output folder of another sample. The settings name the data
// source of the last run, so that name is replaced by this sample's own. The closing quote in the
// search keeps a name from matching the start of a longer one.
void SampleRun::CopyFolderOf(const std::string& folder, const std::string& dsn)
{
    std::filesystem::copy(folder, folder_, std::filesystem::copy_options::recursive);
    const std::string settings = folder_ + "/SchoolConfig.xml";
    std::string text = ReadFileBytes(settings);
    const std::string named = "LastDSNValue=\"";
    // On failure this leaves the function with the folder copied but its settings unchanged, and
    // the caller goes on unless it checks for a fatal failure.
    ASSERT_NE(std::string::npos, text.find(named + dsn + "\"")) << text;
    ReplaceAll(text, named + dsn + "\"", named + sample_.db.Dsn() + "\"");
    WriteFileBytes(settings, text);
}

// Makes a full run under strace with no action, so calls are recorded and nothing is injected. The
// output folder must already exist, because the copy throws otherwise. The probe uses the same
// database as this run.
std::vector<RecordedCall> SampleRun::RecordedCalls(const std::string& calls, const std::string& today,
                                                   const PathsIn& paths, int shown) const
{
    SampleRun probe(sample_);
    std::filesystem::copy(folder_, probe.Folder(), std::filesystem::copy_options::recursive);
    const std::string record = probe.WorkingFolder() + "/recorded";
    // Paths have to be made for the probe's folder, as those of this run would match nothing
    // there. Without a function the list is empty and calls on any path are recorded.
    const std::vector<std::string> onPaths = paths ? paths(probe.Folder()) : std::vector<std::string>{};
    EXPECT_EQ(0, probe.Run(InjectedFault{onPaths, calls, "", record, shown}, today).exitCode);
    return ReadRecording(record);
}

// Finds the first openat that reaches the cache through a descriptor of its folder: for
// "/proc/self/fd/7/Attendance.db" it returns "/proc/self/fd/7/". The result is empty when no call
// has that form.
std::string SampleRun::HeldCacheFolder(const std::string& today) const
{
    const std::regex held("\"(/proc/self/fd/[0-9]+/)Attendance\\.db\"");
    for (const RecordedCall& call : RecordedCalls("openat", today)) {
        std::smatch match;
        if (std::regex_search(call.line, match, held)) {
            return match[1];
        }
    }
    return "";
}

int SampleRun::OutputLineWrite(const std::string& text, const std::string& today) const
{
    // The leading :: picks the free function, which this member would otherwise hide. Whole lines
    // are recorded because at strace's default length the text could be cut off before it is
    // found.
    return ::OutputLineWrite(RecordedCalls("write", today, nullptr, kWholeLines), text);
}

ProgramResult SampleRun::RunWatched(const InjectedFault& fault, const Watch& watch, const std::string& today,
                                    int signal)
{
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    const ScopedEnv noLeakCheck("ASAN_OPTIONS", WithoutLeakCheck());
    return RunProgramWatched(UnderStrace(fault, Arguments()), dir_.Path(), watch, signal);
}

ProgramResult SampleRun::RunWatched(const Watch& watch, const std::string& today, int signal)
{
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    return RunProgramWatched(Arguments(), dir_.Path(), watch, signal);
}

ProgramResult SampleRun::RunClosingOutput(const std::string& today)
{
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    return RunProgramClosingOutput(Arguments(), dir_.Path(), 600);
}

// The variable is put back on return while the program may still be running; a started process
// keeps the environment it was given.
std::unique_ptr<StartedProgram> SampleRun::Start(const std::string& today)
{
    const ScopedEnv day("KORVADEL_TEST_TODAY", today);
    return std::make_unique<StartedProgram>(Arguments(), dir_.Path());
}

std::map<std::string, std::string> SampleRun::Files() const
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::vector<std::string> updates;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        // Subfolders, and so the attendance cache, are left out, as are logs.
        if (!entry.is_regular_file() || (name.size() > 4 && name.substr(name.size() - 4) == ".log")) {
            continue;
        }
        if (name.rfind("Update ", 0) == 0) {
            updates.push_back(name);
            continue;
        }
        files[name] = MaskStamps(ReadFileBytes(entry.path().string()));
    }
    // Update files get numbers in name order in place of their own names, so that two runs can be
    // compared: the first becomes Update-1.TDU, the second Update-2.TDU.
    std::sort(updates.begin(), updates.end());
    for (std::size_t i = 0; i < updates.size(); ++i) {
        files["Update-" + std::to_string(i + 1) + ".TDU"] = MaskStamps(ReadFileBytes(folder_ + "/" + updates[i]));
    }
    return files;
}

// Takes what Files returns and removes the update files, by the names Files gave them, and the
// files of an unfinished run. A name like BridgeRun.journal.x has the extension .x, so it needs
// the test of its start.
std::map<std::string, std::string> SampleRun::ImportFiles() const
{
    std::map<std::string, std::string> files = Files();
    for (auto it = files.begin(); it != files.end();) {
        const std::string& name = it->first;
        const std::string extension = std::filesystem::path(name).extension().string();
        const bool left = name.rfind("Update-", 0) == 0 || extension == ".partial" || extension == ".lock" ||
                          extension == ".journal" || name.rfind("BridgeRun.journal.", 0) == 0;
        // erase returns the next element; name refers into the erased one and must not be used
        // after this.
        it = left ? files.erase(it) : std::next(it);
    }
    return files;
}

void ChangeForTheNextDay(EngineOnSample& sample)
{
    sample.db.Run("UPDATE STU_BASE SET LAST_NAME = 'Ashford-Lee' WHERE PK_ID = 1001;"
                  "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-17' "
                  "WHERE PK_ID = 9103");
}

// Splits at LF only, so the CR of a CRLF line stays in the line, and patterns that run to the
// line's end capture it and put it back. As an example, "//  Start: 9:05:07" becomes "//  Start:
// <time>". Line endings come out as they went in.
std::string MaskStamps(const std::string& text)
{
    // Only the places that carry the run's clock (or the test database's
    // name): data values keep their own dates and times. Every line of every
    // file of every run passes here, and std::regex is slow: a pattern runs
    // only on the lines that can hold it, and one anchored at the line's
    // start is tried there alone.
    struct Stamp {
        std::regex pattern;
        const char* word;
        const char* starts;  // the line's start for an anchored pattern, else null
        const char* holds;   // text every match holds
    };
    // Compiled once per process. The entries are applied in order, each to the line as the earlier
    // ones left it.
    static const Stamp kStamps[] = {
        {std::regex(R"(^// [A-Z][a-z]{2} \d{1,2}, \d{4}(\r?)$)"), "// <build date>$1", "// ", ", "},
        {std::regex(R"(^// Generated : .*?(\r?)$)"), "// Generated : <stamp>$1", "// Generated : ", ""},
        {std::regex(R"(^#pragma update "\d{14}")"), "#pragma update \"<stamp>\"", "#pragma update \"", ""},
        {std::regex(R"(^//  (Start|End|Difference): \d+:\d{2}:\d{2})"), "//  $1: <time>", "//  ", ":"},
        {std::regex(R"(Copyright \(c\) 2010-\d{4})"), "Copyright (c) 2010-<year>", nullptr, "Copyright (c) 2010-"},
        {std::regex(R"(^\d{4}/\d{2}/\d{2} \d{1,2}:\d{2}:\d{2}\t)"), "<stamp>\t", "", "\t"},
        {std::regex(R"(UpdateDateTimeValue="([^ "]*) \d{1,2}:\d{2}:\d{2}")"), "UpdateDateTimeValue=\"$1 <time>\"",
         nullptr, "UpdateDateTimeValue=\""},
        {std::regex(R"(korvadel_(sqlite|pg)_[0-9a-f]+)"), "<dsn>", nullptr, "korvadel_"},
    };
    // Tries the pattern at the first character alone and replaces at most once, instead of
    // searching the rest of the line.
    constexpr auto kAtTheStart = std::regex_constants::match_continuous | std::regex_constants::format_first_only;
    std::string masked;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        const bool last = end == std::string::npos;
        std::string line = text.substr(start, last ? std::string::npos : end - start);
        for (const Stamp& stamp : kStamps) {
            // An empty holds is found in every line and so filters nothing; for such an entry,
            // starts alone decides.
            if (line.find(stamp.holds) == std::string::npos) {
                continue;
            }
            if (stamp.starts == nullptr) {
                line = std::regex_replace(line, stamp.pattern, stamp.word);
            } else if (line.rfind(stamp.starts, 0) == 0) {
                line = std::regex_replace(line, stamp.pattern, stamp.word, kAtTheStart);
            }
        }
        masked += line;
        // Text without a final newline ends here and gets none added; text with one ends through
        // the loop's condition.
        if (last) {
            break;
        }
        masked += '\n';
        start = end + 1;
    }
    return masked;
}

// Keeps the lines of the program's output that do not start with "log" and a TAB, each ended by a
// newline.
std::string ProtocolOf(const std::string& out)
{
    std::string protocol;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("log\t", 0) != 0) {
            protocol += line + "\n";
        }
    }
    return protocol;
}

// A driver's own file takes precedence over the common one of the same name. The list of names
// comes from the common folder alone, so the drivers are expected to write the same set of files.
void ExpectFiles(const SampleCase& c, const std::string& set, const std::map<std::string, std::string>& files)
{
    namespace fs = std::filesystem;
    const std::string common = ExpectedFolder(c, set);
    const std::string own = common + "/" + (c.driver == TestDriver::kSqlite ? "sqlite" : "postgres");
    const char* update = std::getenv("KORVADEL_UPDATE_EXPECTED");
    // In this mode nothing is compared. SQLite has to run first, because the other driver decides
    // what to store by comparing with the common files.
    if (update != nullptr && std::string(update) == "1") {
        // The SQLite run writes the common files; another driver only what
        // differs from them.
        fs::create_directories(common);
        for (const auto& [name, content] : files) {
            const std::string shared = common + "/" + name;
            if (c.driver == TestDriver::kSqlite) {
                WriteFileBytes(shared, content);
            } else if (!fs::exists(shared) || ReadFileBytes(shared) != content) {
                fs::create_directories(own);
                WriteFileBytes(own + "/" + name, content);
            } else {
                // The content equals the common file again, so an own version from earlier would
                // only hide it. The error code keeps a missing file from throwing.
                std::error_code ignored;
                fs::remove(own + "/" + name, ignored);
            }
        }
        return;
    }
    std::vector<std::string> expectedNames;
    for (const fs::directory_entry& entry : fs::directory_iterator(common)) {
        if (entry.is_regular_file()) {
            expectedNames.push_back(entry.path().filename().string());
        }
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    std::vector<std::string> writtenNames;
    for (const auto& [name, content] : files) {
        // The map yields names in the same order as the sort above, so the two lists can be
        // compared directly.
        writtenNames.push_back(name);
        const std::string expectedPath = fs::exists(own + "/" + name) ? own + "/" + name : common + "/" + name;
        // A file without an expected version is not compared here; the comparison of the names
        // reports it.
        if (fs::exists(expectedPath)) {
            EXPECT_EQ(ReadFileBytes(expectedPath), content) << name << " differs from " << expectedPath;
        }
    }
    EXPECT_EQ(expectedNames, writtenNames);
}
