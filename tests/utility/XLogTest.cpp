/*
 * Checks which log levels are written and which throw, how the file log behaves before and after
 * Start, and how a cancelled progress stops its work. RecordingLog replaces the output step with a
 * list in memory, so the filtering in XLog can be seen without a file. CountingProgress counts the
 * hooks it receives, and its tests link several of them through parent pointers. The file log is
 * tested for real, against captured standard output and a temporary folder.
 */
#include "utility/XLog.h"

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TestSupport.h"
#include "utility/XException.h"
#include "utility/XProgress.h"

namespace {

// Write is reached only by lines that pass the level filter in Log, so the list holds what a real
// log would have put out.
class RecordingLog : public XLog {
public:
    void Start() override {}
    bool HasFile() const override { return false; }
    std::vector<std::pair<int, std::string>> lines;

protected:
    void Write(int level, const char* text) override { lines.emplace_back(level, text); }
};

TEST(XLog, WritesFromTheMinimumLevelAndThrowsFromTheThrowLevel)
{
    RecordingLog log;
    // The text is returned even when the level is too low for it to be written.
    EXPECT_STREQ("quiet", log.Log(3, "quiet"));
    EXPECT_TRUE(log.lines.empty());
    log.Log(4, "info");
    try {
        log.Log(9, "fatal text");
        FAIL() << "level 9 must throw";
    } catch (const XException& e) {
        EXPECT_STREQ("fatal text", e.what());
        EXPECT_EQ(0, e.Code());
    }
    // Two lines, since the text of level 9 is written before the exception is thrown. The
    // assertion also guards the index below.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ(std::make_pair(9, std::string("fatal text")), log.lines[1]);
}

TEST(XLog, FormattedTextIsCutAt2048Characters)
{
    RecordingLog log;
    const std::string longText(3000, 'x');
    log.LogF(4, "%s", longText.c_str());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(2048u, log.lines[0].second.size());
}

TEST(XLog, LevelNames)
{
    // Names run from 0 to 10; the values just outside on both sides give "Unknown" instead of
    // reading past a table.
    EXPECT_STREQ("Proprietary", LogLevelName(0));
    EXPECT_STREQ("Note", LogLevelName(6));
    EXPECT_STREQ("None", LogLevelName(10));
    EXPECT_STREQ("Unknown", LogLevelName(11));
    EXPECT_STREQ("Unknown", LogLevelName(-1));
}

TEST(XLogFile, WritesToStandardOutputUntilStarted)
{
    XLogFile log;
    // Descriptor 1 is standard output. The capture has to begin before the first line is logged.
    StreamCapture capture(1);
    log.Log(4, "hello");
    log.Log(6, "a note");
    log.suppressed = true;
    log.Log(8, "never");
    // Level 4 gets a padded level prefix and level 6 none; lines end in a bare LF here, while the
    // started file uses CR LF.
    EXPECT_EQ("[Info   ] hello\na note\n", capture.Take());
}

TEST(XLogFile, StartWritesTheHeaderAndLinesAppendWithCrLf)
{
    ScopedTempDir dir;
    XLogFile log;
    // The folder "logs" does not exist yet; it is made on the way to the file. Path and title are
    // set before Start because Start writes the header.
    log.logFile.SetPath((dir / "logs/lib.log").c_str());
    log.title = "Library Log";
    EXPECT_TRUE(log.HasFile());
    log.Start();
    log.Log(4, "first");
    log.Log(7, "second");
    const std::string text = ReadFileBytes(dir / "logs/lib.log");
    EXPECT_EQ(0u, text.find("Library Log\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nOS: "));
    // An empty line parts the header from the entries, and the entries carry no level prefix in
    // the file.
    EXPECT_NE(std::string::npos, text.find("\r\n\r\nfirst\r\nsecond\r\n"));
}

TEST(XLogFile, AnUnopenableFileFallsBackToAUniqueName)
{
    ScopedTempDir dir;
    // A folder of the log's name makes the open fail once.
    ASSERT_EQ(0, mkdir((dir / "lib.log").c_str(), 0700));
    XLogFile log;
    log.logFile.SetPath((dir / "lib.log").c_str());
    log.Start();
    // Start stores the replacement name in logFile, so the path has to be read after it.
    const std::string unique = log.logFile.path;
    EXPECT_NE(dir / "lib.log", unique);
    EXPECT_EQ(0u, ReadFileBytes(unique).find("XLogFile::Start(): Could not open file ( "));
}

class CountingProgress : public XProgress {
public:
    using XProgress::XProgress;
    void OnCancel() override { ++cancels; }
    void Report(std::int64_t count) override { reported = count; }
    int cancels = 0;
    // -1 tells "never reported" apart from a reported count of 0.
    std::int64_t reported = -1;
};

TEST(XProgress, CancelAnywhereUpTheChainIsLoggedAnnouncedAndThrown)
{
    RecordingLog log;
    // Only the top has a log. The cancel is found from the leaf, yet its line lands here, so the
    // log is reached through the parents.
    CountingProgress top(nullptr, &log);
    CountingProgress middle(&top);
    CountingProgress leaf(&middle);
    XProgress::ThrowIfCancelled(&leaf);  // nothing cancelled: no throw
    middle.cancelled = true;
    middle.message = "Cancelled by the user.";
    try {
        XProgress::ThrowIfCancelled(&leaf);
        FAIL() << "a cancel must throw";
    } catch (const XException& e) {
        EXPECT_STREQ("Cancelled by the user.", e.what());
    }
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(5, log.lines[0].first);
    // The announcement starts at the cancelled object and goes up through its parents; the leaf
    // below it hears nothing.
    EXPECT_EQ(1, middle.cancels);
    EXPECT_EQ(1, top.cancels);
    EXPECT_EQ(0, leaf.cancels);
}

TEST(XProgress, CountAndCheckReportsTheCountAndStopsOnCancel)
{
    CountingProgress progress;
    progress.CountAndCheck();
    EXPECT_EQ(1, progress.reported);
    progress.cancelled = true;
    // Puts the report threshold back below the counter. The second call counts before it throws,
    // which is why the counter ends at 2.
    progress.nextReport = 0;
    EXPECT_THROW(progress.CountAndCheck(), XException);
    EXPECT_EQ(2, progress.counter);
}

}  // namespace
