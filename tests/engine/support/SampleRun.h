#pragma once
// A whole "run" of the real executable on a sample database, and its output
// folder read back for comparison with the expected files kept in
// tests/fixtures/run/<layout>/: every file the run wrote, with the run's
// clock stamps masked, the update files numbered in the order they were
// written, and the protocol lines of standard output.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/EngineOnSample.h"
#include "engine/support/InjectedFault.h"
#include "support/Process.h"
#include "support/TestSupport.h"

class SampleRun {
public:
    explicit SampleRun(EngineOnSample& sample);

    // Runs once more in the same output folder, on the given day, with the
    // extra arguments (switches such as "--att"). The first run uses today.
    ProgramResult Run(const std::string& today = kSampleToday, const std::vector<std::string>& extra = {});
    // Runs as Run does, with the fault forced on the program.
    ProgramResult Run(const InjectedFault& fault, const std::string& today = kSampleToday,
                      const std::vector<std::string>& extra = {});

    // Runs as Run does, handing each line of standard output to watch as it
    // comes; when watch answers true the program gets the signal there. The
    // result's exit code is -1 for a killed program.
    using Watch = std::function<bool(const std::string& line)>;
    ProgramResult RunWatched(const Watch& watch, const std::string& today = kSampleToday, int signal = SIGKILL);
    // The same with the fault forced on the program.
    ProgramResult RunWatched(const InjectedFault& fault, const Watch& watch, const std::string& today = kSampleToday,
                             int signal = SIGKILL);

    // Runs as Run does, held for ten seconds just after the rename that
    // gives the output folder's file name its name (strace's delay_exit);
    // act runs meanwhile, from another thread, as someone acting at that
    // moment would. acted tells whether it ran.
    ProgramResult RunHeldAfterRename(const std::string& name, const std::function<void()>& act, bool& acted,
                                     const std::string& today = kSampleToday);

    // Runs as Run does; standard output is closed after its first line
    // (RunProgramClosingOutput).
    ProgramResult RunClosingOutput(const std::string& today = kSampleToday);

    // Starts a run as Run does and leaves it running.
    std::unique_ptr<StartedProgram> Start(const std::string& today = kSampleToday);

    // The path through which a run in this folder reaches the attendance
    // cache's folder, as strace names the calls made through it
    // ("/proc/self/fd/N/"): found on a recorded run, on the day given, of a
    // copy of the folder; empty when the run opened no cache.
    std::string HeldCacheFolder(const std::string& today) const;

    // The write of the run's first line of output holding text
    // (OutputLineWrite), found as HeldCacheFolder finds its path.
    int OutputLineWrite(const std::string& text, const std::string& today) const;

    // The calls named (strace's trace=) that a run on the day given makes,
    // recorded on a run of a copy of the folder, which must succeed: those
    // on the paths `paths` names from the copy's folder (none given: on any
    // path), their texts shown as far as `shown`.
    using PathsIn = std::function<std::vector<std::string>(const std::string& folder)>;
    std::vector<RecordedCall> RecordedCalls(const std::string& calls, const std::string& today,
                                            const PathsIn& paths = nullptr, int shown = kShortTexts) const;

    // Takes a copy of the folder of a run of another copy of the sample
    // (whose data source was dsn) as this folder, as if that run had read
    // this one: its settings name this sample's data source, where a run
    // that found the other would start the folder over.
    void CopyFolderOf(const std::string& folder, const std::string& dsn);

    // The sample the runs read.
    EngineOnSample& Sample() const { return sample_; }
    // The output folder; with SetPathValue, where the value should lead.
    const std::string& Folder() const { return folder_; }
    // The folder the program runs in (relative values are taken from it).
    const std::string& WorkingFolder() const { return dir_.Path(); }
    // The --path value as given from now on (Folder() is the run's own
    // absolute folder until then).
    void SetPathValue(const std::string& value) { pathValue_ = value; }
    // The user the runs log in as from now on (the database's own until then).
    void LogInAs(const std::string& user, const std::string& password)
    {
        user_ = user;
        password_ = password;
    }

    // File name -> masked content of every file in the output folder (the
    // log copy and the attendance cache left out), update files named
    // "Update-1.TDU", "Update-2.TDU" ... in name order.
    std::map<std::string, std::string> Files() const;
    // Files without the update files and what only a run that did not end
    // by itself leaves (partial files, the lock file, a publication's
    // journal), or a journal a run set aside.
    std::map<std::string, std::string> ImportFiles() const;

private:
    std::vector<std::string> Arguments(const std::vector<std::string>& extra = {}) const;

    EngineOnSample& sample_;
    ScopedTempDir dir_;
    std::string folder_;
    std::string pathValue_;
    std::string user_;
    std::string password_;
};

// The day after kSampleToday, and the sample's changes for it: a student
// renamed, an attendance code changed that day.
constexpr const char* kSampleNextDay = "2026-03-17";
void ChangeForTheNextDay(EngineOnSample& sample);

// The run's clock stamps (times, build and run dates, update stamps) in a
// text replaced by fixed words.
std::string MaskStamps(const std::string& text);

// The protocol lines of a run's standard output, without the log lines.
std::string ProtocolOf(const std::string& out);

// Compares the files with the expected ones of the layout (a driver's own
// copy in <layout>/<driver>/ takes precedence); with KORVADEL_UPDATE_EXPECTED=1
// writes them instead. Every file must be expected and every expected file
// written.
void ExpectFiles(const SampleCase& c, const std::string& set, const std::map<std::string, std::string>& files);
