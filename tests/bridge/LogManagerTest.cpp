/*
 * Checks LogManager against real files and the real standard output: which level reaches which
 * destination, how lines are encoded, how dated log files are named, appended to and pruned, and
 * how header and status files look. LogFolder ties the tests together: it builds managers in a
 * temporary folder, and its Run() returns the bytes an action added to the log file and to the
 * console. Console output is caught by pointing descriptor 1 at a scratch file, so no two captures
 * may overlap. Times are masked before texts are compared.
 */
#include "bridge/LogManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/TestSupport.h"

namespace {

// The piece after the last CRLF is kept as well, so text that ends in CRLF yields a closing empty
// string: "a\r\nb\r\n" gives "a", "b" and "". The line counts in the tests below include that
// extra entry. A lone "\n" does not split.
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool Exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

// Sends file descriptor 1 into a file while alive; Finish() returns what
// reached it.
class StdoutCapture {
public:
    explicit StdoutCapture(std::string path) : path_(std::move(path))
    {
        // Output still buffered from before belongs to the real standard output; without the flush
        // it would end up in the capture file.
        std::fflush(stdout);
        saved_ = dup(1);
        // Truncated on opening, because LogFolder uses the same path for one capture after
        // another.
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        // Descriptor 1 now refers to the file by itself, so the extra descriptor is not needed.
        close(fd);
    }
    ~StdoutCapture() { Restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string Finish()
    {
        // Has to come before the read: restoring flushes stdio's buffer into the file, and bytes
        // still buffered would otherwise be missing from the result.
        Restore();
        return ReadFileBytes(path_);
    }

private:
    // Runs once from Finish() and again from the destructor; saved_ at -1 turns the second run
    // into a no-op. The flush must precede dup2, or the captured text would go to the real output.
    void Restore()
    {
        if (saved_ >= 0) {
            std::fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
    }

    std::string path_;
    int saved_ = -1;
};

struct Output {
    std::string file;      // bytes the action appended to the log file
    std::string console;   // bytes it wrote to standard output
};

// A log folder, a place for captured output, and managers that log there.
class LogFolder {
public:
    std::unique_ptr<LogManager> Make(const std::string& prefix)
    {
        return MakeIn(logs_.Path(), prefix);
    }

    // The constructor already sets up the log file and announces it on the console. That output is
    // caught and kept in lastConsole_, so it neither mixes with the test report nor counts towards
    // a later Run().
    std::unique_ptr<LogManager> MakeIn(const std::string& folder, const std::string& prefix)
    {
        std::unique_ptr<LogManager> manager;
        lastConsole_ = Console([&] {
            manager = std::make_unique<LogManager>(QStringLiteral("Kv"), QString::fromStdString(prefix),
                                                   QString::fromStdString(folder));
        });
        return manager;
    }

    template <typename Action>
    std::string Console(Action action)
    {
        StdoutCapture capture(scratch_ / "stdout");
        action();
        return capture.Finish();
    }

    // Measures the log file before the action and returns what lies beyond that size: with 80
    // bytes before and 130 after, the last 50. The path is taken beforehand, so the action should
    // keep writing to the same file. The manager is still open during the second read, so a line
    // must have reached the file by the time log() returns.
    template <typename Action>
    Output Run(const LogManager& manager, Action action)
    {
        const std::string path = LogPath(manager);
        const std::size_t before = ReadFileBytes(path).size();
        Output out;
        out.console = Console(action);
        out.file = ReadFileBytes(path).substr(before);
        return out;
    }

    // The name is set even when the file could not be opened, which the test of the blocked folder
    // relies on; without a log folder it is empty.
    static std::string LogPath(const LogManager& manager)
    {
        return manager.logFile->fileName().toStdString();
    }

    const ScopedTempDir& Logs() const { return logs_; }
    const ScopedTempDir& Scratch() const { return scratch_; }
    const std::string& LastConsole() const { return lastConsole_; }

private:
    ScopedTempDir logs_;
    // Separate from the log folder, so the capture file is not counted among the logs.
    ScopedTempDir scratch_;
    std::string lastConsole_;
};

// Sets an environment variable (or removes it, for null) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value != nullptr) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Routing of one message by level, with every destination enabled.
struct RouteCase {
    const char* name;
    int level;
    const char* file;      // the appended file bytes, times masked
    const char* console;   // the console bytes, times masked
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class LogManagerRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(LogManagerRouting, WritesEachLevelToItsDestinations)
{
    const RouteCase& c = GetParam();
    LogFolder folder;
    auto manager = folder.Make("Route");
    const Output out = folder.Run(*manager, [&] {
        manager->log(c.level, QStringLiteral("the message"), QStringLiteral("Job::Run"));
    });
    EXPECT_EQ(c.file, MaskTimes(out.file));
    EXPECT_EQ(c.console, MaskTimes(out.console));
}

// Level names are padded to 13 characters, the length of "Informational", so "Error" is followed
// by eight blanks and then the separator. The empty name of level 6 gets no padding: two blanks
// follow the time in the file and two tabs meet on the console. Level 8 reaches the file alone,
// and -1 and 10 lie outside the range that is written.
const RouteCase kRouteCases[] = {
    {"NoneGoesNowhere", -1, "", ""},
    {"Emergency", 0, "Kv:hh:mm:ss: Emergency     Job::Run: the message\r\n",
     "log\tEmergency    \thh:mm:ss\tJob::Run\tthe message\n"},
    {"Error", 3, "Kv:hh:mm:ss: Error         Job::Run: the message\r\n",
     "log\tError        \thh:mm:ss\tJob::Run\tthe message\n"},
    {"LevelSixHasAnEmptyName", 6, "Kv:hh:mm:ss:  Job::Run: the message\r\n",
     "log\t\thh:mm:ss\tJob::Run\tthe message\n"},
    {"Informational", 7, "Kv:hh:mm:ss: Informational Job::Run: the message\r\n",
     "log\tInformational\thh:mm:ss\tJob::Run\tthe message\n"},
    {"DebugGoesToTheFileOnly", 8, "Kv:hh:mm:ss: Debug         Job::Run: the message\r\n", ""},
    {"AboveNineGoesNowhere", 10, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Levels, LogManagerRouting, ::testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The destinations that outputMask lets log() reach.
struct MaskCase {
    const char* name;
    int mask;
    bool console;
    bool file;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class LogManagerMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LogManagerMask, SelectsTheDestinations)
{
    const MaskCase& c = GetParam();
    LogFolder folder;
    auto manager = folder.Make("Mask");
    // Set after construction, so the set-up line is not subject to it; Run() leaves that line out
    // in any case.
    manager->outputMask = c.mask;
    const Output out = folder.Run(*manager, [&] {
        manager->log(4, QStringLiteral("masked"), QStringLiteral("M::m"));
    });
    EXPECT_EQ(c.console, out.console.find("masked") != std::string::npos);
    EXPECT_EQ(c.file, out.file.find("masked") != std::string::npos);
}

// The masks are read as bits: -2 has just the lowest bit clear and silences the console, -3 has
// just the second bit clear and silences the file. -1 has both set, 0 has neither.
const MaskCase kMaskCases[] = {
    {"Off", 0, false, false},
    {"ConsoleOff", -2, false, true},
    {"FileOff", -3, true, false},
    {"All", -1, true, true},
};

INSTANTIATE_TEST_SUITE_P(Masks, LogManagerMask, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogManagerTest, ProprietaryLineIsBase64OfTheWholeLineAndNeverInClear)
{
    LogFolder folder;
    auto manager = folder.Make("Secret");
    const Output out = folder.Run(*manager, [&] {
        manager->log(9, QStringLiteral("s3cr\u00e9t"), QStringLiteral("Job::Key"));
    });
    EXPECT_EQ("", out.console);
    const std::string marker = "proprietary:";
    ASSERT_EQ(0u, out.file.rfind(marker, 0)) << out.file;
    // Guards the subtraction below: with fewer than 14 bytes, 12 for the marker and 2 for CRLF,
    // the unsigned length would wrap around.
    ASSERT_GE(out.file.size(), marker.size() + 2);
    ASSERT_EQ("\r\n", out.file.substr(out.file.size() - 2));
    const std::string encoded = out.file.substr(marker.size(), out.file.size() - marker.size() - 2);
    // With this option a character outside the Base64 alphabet makes the result empty. The default
    // would skip it and could hide a damaged line.
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(encoded),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    // The encoded line carries the same name, time, level and method as a plain one, but its text
    // is UTF-8 (C3 A9 for the accented letter), not Windows-1252.
    EXPECT_EQ("Kv:hh:mm:ss: Proprietary   Job::Key: s3cr\xC3\xA9t", MaskTimes(decoded.toStdString()));
    EXPECT_EQ(std::string::npos, ReadFileBytes(LogFolder::LogPath(*manager)).find("s3cr"));
}

// A message or method that quotes outside text stays one line, with the
// console line's five fields.
TEST(LogManagerTest, ControlCharactersBecomeBlanksOnBothDestinations)
{
    LogFolder folder;
    auto manager = folder.Make("Controls");
    const Output out = folder.Run(*manager, [&] {
        // One blank replaces one control character, so "\r\n" turns into two blanks. Of the escape
        // sequence just the ESC byte goes and "[0m" stays as ordinary text; 0x7F counts as a
        // control character too. A tab left in place would add a sixth console field.
        manager->log(3, QStringLiteral("a\r\ntest\tconnection\x1b[0m\x7f."), QStringLiteral("Job\n::Run"));
    });
    EXPECT_EQ("Kv:hh:mm:ss: Error         Job ::Run: a  test connection [0m .\r\n", MaskTimes(out.file));
    EXPECT_EQ("log\tError        \thh:mm:ss\tJob ::Run\ta  test connection [0m .\n", MaskTimes(out.console));
}

TEST(LogManagerTest, FileLinesAreWindows1252AndConsoleLinesUtf8)
{
    LogFolder folder;
    auto manager = folder.Make("Ansi");
    const Output out = folder.Run(*manager, [&] {
        manager->log(7, QStringLiteral("caf\u00e9 \u20ac \u03a9"), QString());
    });
    // The accented letter and the euro sign are the single bytes E9 and 80 in Windows-1252. Omega
    // has no place in that code page and becomes "?", while the console line keeps it as UTF-8.
    // The empty method leaves its separators behind, hence " : " here and two tabs there.
    EXPECT_EQ("Kv:hh:mm:ss: Informational : caf\xE9 \x80 ?\r\n", MaskTimes(out.file));
    EXPECT_EQ("log\tInformational\thh:mm:ss\t\tcaf\xC3\xA9 \xE2\x82\xAC \xCE\xA9\n",
              MaskTimes(out.console));
}

TEST(LogManagerTest, SetupAnnouncesTheDatedFileOfThePrefix)
{
    LogFolder folder;
    auto manager = folder.Make("Kv-12_A_B");
    const std::string path = folder.Logs() / ("Kv-12_A_B-" +
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString() + ".log");
    EXPECT_EQ(path, LogFolder::LogPath(*manager));
    EXPECT_EQ("log\tInformational\thh:mm:ss\tLogManager::setupLogFile\tLog file " + path + " setup.\n",
              MaskTimes(folder.LastConsole()));
    // The announcement is also the first line of the new file, so it has to be logged after the
    // file is open.
    EXPECT_EQ("Kv:hh:mm:ss: Informational LogManager::setupLogFile: Log file " + path + " setup.\r\n",
              MaskTimes(ReadFileBytes(path)));
    EXPECT_EQ("", manager->openFailure().toStdString());
}

TEST(LogManagerTest, FolderThatCannotBeMadeReportsAnErrorAndDropsFileLines)
{
    LogFolder folder;
    // A plain file used as a parent folder makes the set-up fail for every user, even one whom
    // folder permissions would not stop.
    const std::string blocker = folder.Logs() / "plain-file";
    WriteFileBytes(blocker, "x");
    auto manager = folder.MakeIn(blocker + "/logs", "P");
    const std::string path = LogFolder::LogPath(*manager);
    EXPECT_EQ("log\tError        \thh:mm:ss\tLogManager::setupLogFile\tLog file " + path +
                  " cannot be opened.\n",
              MaskTimes(folder.LastConsole()));
    // The system's reason, for the message that sends the log elsewhere.
    EXPECT_EQ("Not a directory", manager->openFailure().toStdString());
    // Logging without an open file must simply drop the line, and must not create the file later
    // on.
    folder.Console([&] { manager->log(3, QStringLiteral("dropped"), QString()); });
    EXPECT_FALSE(Exists(path));
}

TEST(LogManagerTest, PruningKeepsTheSevenNewestLogsOfThePrefixOnly)
{
    LogFolder folder;
    const ScopedTempDir& logs = folder.Logs();
    // Eight old logs and today's new one make nine. Seven are kept, so the two oldest, the 19th
    // and the 20th, must go, and the 21st to the 26th stay beside today's.
    for (int day = 19; day <= 26; ++day) {
        WriteFileBytes(logs / ("B-2011-07-" + std::to_string(day) + ".log"), "old");
    }
    // None of these is a log of prefix B.
    const std::vector<std::string> others = {"B1-2011-07-18.log", "A-2011-07-01.log", "B-notes.log",
                                             "B-2011-07-01.log.bak", "b-2011-07-01.log"};
    for (const std::string& other : others) {
        WriteFileBytes(logs / other, "other");
    }
    // A folder named like a log, with a date older than the rest: pruning must leave it in place.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(logs / "B-2011-07-02.log")));

    auto manager = folder.Make("B");

    EXPECT_FALSE(Exists(logs / "B-2011-07-19.log"));
    EXPECT_FALSE(Exists(logs / "B-2011-07-20.log"));
    for (int day = 21; day <= 26; ++day) {
        EXPECT_TRUE(Exists(logs / ("B-2011-07-" + std::to_string(day) + ".log"))) << day;
    }
    EXPECT_TRUE(Exists(LogFolder::LogPath(*manager)));
    for (const std::string& other : others) {
        EXPECT_TRUE(Exists(logs / other)) << other;
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(logs / "B-2011-07-02.log")).isDir());
}

// "B" is also the beginning of "B1", so matching by the start of the name alone would count these
// eight files as logs of B and delete the oldest.
TEST(LogManagerTest, LongerPrefixKeepsItsOwnLogs)
{
    LogFolder folder;
    const ScopedTempDir& logs = folder.Logs();
    for (int day = 19; day <= 26; ++day) {
        WriteFileBytes(logs / ("B1-2011-07-" + std::to_string(day) + ".log"), "school 1");
    }
    auto manager = folder.Make("B");
    for (int day = 19; day <= 26; ++day) {
        EXPECT_TRUE(Exists(logs / ("B1-2011-07-" + std::to_string(day) + ".log"))) << day;
    }
}

std::vector<std::string> g_qtMessages;

void CollectQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_qtMessages.push_back(text.toStdString());
}

// The prefix carries the school number from the command line: pruning
// compares names as text, so no prefix, however long or odd, makes Qt warn.
TEST(LogManagerTest, PruningTakesAnyPrefixAsText)
{
    LogFolder folder;
    const ScopedTempDir& logs = folder.Logs();
    // The text is B(+*[ followed by one backslash. Read as a regular expression it would be
    // invalid, with an open group and an open bracket, and Qt would warn; as plain text it is an
    // ordinary name.
    const std::string odd = "B(+*[\\";
    for (int day = 19; day <= 26; ++day) {
        WriteFileBytes(logs / (odd + "-2011-07-" + std::to_string(day) + ".log"), "old");
    }
    g_qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectQtMessage);
    auto manager = folder.Make(odd);
    auto longOne = folder.Make(std::string(100000, '7'));
    // Put back before the checks, so the collected list holds what building the two managers
    // produced and nothing later.
    qInstallMessageHandler(previous);

    EXPECT_EQ(std::vector<std::string>{}, g_qtMessages);
    EXPECT_FALSE(Exists(logs / (odd + "-2011-07-19.log")));
    EXPECT_FALSE(Exists(logs / (odd + "-2011-07-20.log")));
    EXPECT_TRUE(Exists(logs / (odd + "-2011-07-21.log")));
}

TEST(LogManagerTest, SettingUpTwiceOnTheSameDayAppends)
{
    LogFolder folder;
    auto manager = folder.Make("Twice");
    const std::string path = LogFolder::LogPath(*manager);
    bool again = false;
    folder.Console([&] {
        manager->log(7, QStringLiteral("first"), QString());
        // Runs the set-up again on the file of the same day. Opening it with truncation would lose
        // the first two lines, and the count of five below (four lines and the empty rest after
        // the last CRLF) would fail.
        again = manager->setupLogFile();
        manager->log(7, QStringLiteral("second"), QString());
    });
    EXPECT_TRUE(again);
    EXPECT_EQ(path, LogFolder::LogPath(*manager));
    const std::vector<std::string> lines = SplitCrLf(MaskTimes(ReadFileBytes(path)));
    ASSERT_EQ(5u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(" setup."));
    EXPECT_EQ("Kv:hh:mm:ss: Informational : first", lines[1]);
    EXPECT_NE(std::string::npos, lines[2].find(" setup."));
    EXPECT_EQ("Kv:hh:mm:ss: Informational : second", lines[3]);
}

TEST(LogManagerTest, EmptyPrefixLogsADebugMessageAndOpensNoFile)
{
    LogFolder folder;
    auto manager = folder.Make("Old");
    const std::string oldPath = LogFolder::LogPath(*manager);
    // The file opened under "Old" stays open; clearing the prefix affects the next set-up alone.
    manager->prefix.clear();
    bool opened = true;
    const Output out = folder.Run(*manager, [&] { opened = manager->setupLogFile(); });
    EXPECT_FALSE(opened);
    // The message reaches the file that is still open from before.
    EXPECT_EQ("Kv:hh:mm:ss: Debug         LogManager::setupLogFile: "
              "Filename or path not set, cannot setup log file.\r\n",
              MaskTimes(out.file));
    // The notice has level Debug, which does not go to the console.
    EXPECT_EQ("", out.console);
    const QStringList files = QDir(QString::fromStdString(folder.Logs().Path())).entryList(QDir::Files);
    ASSERT_EQ(1, files.size());
    EXPECT_EQ(oldPath, folder.Logs() / files.first().toStdString());
}

TEST(LogManagerTest, WithoutFolderNoFileIsSetUpAndFileLinesAreDropped)
{
    LogFolder folder;
    auto manager = folder.MakeIn("", "NoFolder");
    // An empty folder text leaves logDir null. The later calls must cope with that: setupLogFile()
    // returns false and log() drops its line.
    ASSERT_TRUE(manager->logDir == nullptr);
    bool opened = true;
    const std::string console = folder.Console([&] {
        opened = manager->setupLogFile();
        manager->log(8, QStringLiteral("nowhere"), QString());
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ("", console);
    EXPECT_TRUE(manager->logFile->fileName().isEmpty());
}

TEST(LogManagerTest, HeaderBlockShape)
{
    LogFolder folder;
    auto manager = folder.Make("Head");
    // The header block itself also gets past the mask, since the file receives it although 0 turns
    // both destinations off for log().
    manager->outputMask = 0;   // the "started" line ignores the mask
    const Output out = folder.Run(*manager, [&] {
        manager->writeHeader(QStringLiteral("Korvadel Extractor"), QStringLiteral("1.2.3"),
                             QStringLiteral("Jul 26 2011 14:27:40"));
    });
    const std::string dashes(73, '-');
    const std::string year = QDate::currentDate().toString(QStringLiteral("yyyy")).toStdString();
    const std::vector<std::string> lines = SplitCrLf(out.file);
    // Thirteen lines and the empty rest after the last CRLF. The "started" line is therefore on
    // the console and not in the file. The line at index 4 is left unchecked.
    ASSERT_EQ(14u, lines.size()) << out.file;
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ(dashes, lines[1]);
    EXPECT_EQ("Korvadel Extractor File", lines[2]);
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(".+ 2002-" + year))) << lines[3];
    EXPECT_EQ(dashes, lines[5]);
    EXPECT_EQ("", lines[6]);
    EXPECT_EQ("Built on       : Jul 26 2011 14:27:40", lines[7]);
    // A twelve-hour clock with leading zeros: hours run from 01 to 12, so 14:27:40 appears as
    // 02:27:40 PM.
    EXPECT_TRUE(std::regex_match(
        lines[8], std::regex("Generated on   : (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                             "[0-9]{2} [0-9]{4} (0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] (AM|PM)")))
        << lines[8];
    EXPECT_EQ("Version        : 1.2.3", lines[9]);
    EXPECT_EQ("               : " + LogManager::osName().toStdString(), lines[10]);
    EXPECT_EQ(dashes, lines[11]);
    EXPECT_EQ("", lines[12]);
    EXPECT_EQ("", lines[13]);
    EXPECT_EQ("log\tInformational\thh:mm:ss\t\tKorvadel Extractor started.\n",
              MaskTimes(out.console));
}

TEST(LogManagerTest, HeaderWithoutTextsIsShortAndSilent)
{
    LogFolder folder;
    auto manager = folder.Make("Short");
    const Output out = folder.Run(*manager, [&] {
        manager->writeHeader(QString(), QString(), QString());
    });
    const std::vector<std::string> lines = SplitCrLf(out.file);
    // Two fewer than in the full header, because the "Built on" and "Version" lines are left out
    // when their texts are empty. "Generated on" moves up from index 7+1 to 7, and the system name
    // from 10 to 8. Without a title nothing is announced on the console either.
    ASSERT_EQ(12u, lines.size()) << out.file;
    EXPECT_EQ("Log File", lines[2]);
    EXPECT_EQ(0u, lines[7].rfind("Generated on   : ", 0));
    EXPECT_EQ(0u, lines[8].rfind("               : ", 0));
    EXPECT_EQ("", out.console);
}

TEST(LogManagerTest, HeaderWithoutLogFileStillAnnouncesTheTitle)
{
    LogFolder folder;
    // An empty prefix means that no log file is opened, so the title line on the console is the
    // sole output.
    auto manager = folder.Make("");
    const std::string console = folder.Console([&] {
        manager->writeHeader(QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("b"));
    });
    EXPECT_EQ("log\tInformational\thh:mm:ss\t\tT started.\n", MaskTimes(console));
}

// The shared manager lives on after this test, so its name and prefix stay changed for later users
// in the same process. Empty arguments leave the stored values as they are: the third call
// replaces the name and keeps "InstPrefix".
TEST(LogManagerTest, InstanceKeepsOneManagerAndTakesNonEmptyTexts)
{
    LogManager* first = LogManager::instance(QStringLiteral("InstName"), QStringLiteral("InstPrefix"),
                                             QString(), QString(), QString(), QString());
    LogManager* again = LogManager::instance(QString(), QString(), QString(), QString(), QString(),
                                             QString());
    EXPECT_EQ(first, again);
    EXPECT_EQ(QStringLiteral("InstName"), again->name);
    EXPECT_EQ(QStringLiteral("InstPrefix"), again->prefix);
    LogManager::instance(QStringLiteral("Other"), QString(), QString(), QString(), QString(),
                         QString());
    EXPECT_EQ(QStringLiteral("Other"), first->name);
    EXPECT_EQ(QStringLiteral("InstPrefix"), first->prefix);
}

TEST(LogManagerTest, StatusFileHoldsOneWindows1252LineAndIsReplaced)
{
    ScopedTempDir dir;
    // Neither "out" nor "nested" is created here, so writeStatusFile() has to make the whole path.
    const QString folder = QString::fromStdString(dir / "out/nested");
    ASSERT_TRUE(LogManager::writeStatusFile(folder, QStringLiteral("BridgeStatus.tmp"),
                                            QStringLiteral("2011/07/26 14:27:40\tFailed\tcaf\u00e9")));
    const std::string path = dir / "out/nested/BridgeStatus.tmp";
    EXPECT_EQ("2011/07/26 14:27:40\tFailed\tcaf\xE9\r\n", ReadFileBytes(path));
    // The second text is shorter than the first, so a file that was overwritten without being
    // truncated would show remains of the old line.
    ASSERT_TRUE(LogManager::writeStatusFile(folder, QStringLiteral("BridgeStatus.tmp"),
                                            QStringLiteral("ok")));
    EXPECT_EQ("ok\r\n", ReadFileBytes(path));
}

TEST(LogManagerTest, StatusFileThatCannotBeOpenedIsReportedAndRemoveSaysWhetherItRemoved)
{
    ScopedTempDir dir;
    WriteFileBytes(dir / "plain-file", "x");
    EXPECT_FALSE(LogManager::writeStatusFile(QString::fromStdString(dir / "plain-file"),
                                             QStringLiteral("finished.tmp"), QStringLiteral("finished")));

    const QString folder = QString::fromStdString(dir.Path());
    ASSERT_TRUE(LogManager::writeStatusFile(folder, QStringLiteral("finished.tmp"),
                                            QStringLiteral("finished")));
    EXPECT_TRUE(LogManager::removeStatusFile(folder, QStringLiteral("finished.tmp")));
    EXPECT_FALSE(Exists(dir / "finished.tmp"));
    // The file is already gone by now, which counts as not removed.
    EXPECT_FALSE(LogManager::removeStatusFile(folder, QStringLiteral("finished.tmp")));
}

TEST(LogManagerTest, StatusFilesWithoutFolderGoToTheDocumentsFolder)
{
    ScopedTempDir home;
    // The documents folder is looked up from the environment, so HOME points into the temporary
    // folder. XDG_CONFIG_HOME is unset because a user-dirs.dirs file found through it could name
    // another documents folder. Being declared after home, both guards restore their variables
    // before that folder is destroyed.
    ScopedEnv homeVar("HOME", home.Path().c_str());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", nullptr);
    ASSERT_TRUE(LogManager::writeStatusFile(QString(), QStringLiteral("finished.tmp"),
                                            QStringLiteral("finished")));
    EXPECT_EQ("finished\r\n", ReadFileBytes(home / "Documents/Brantwell Software/Logs/finished.tmp"));
    EXPECT_TRUE(LogManager::removeStatusFile(QString(), QStringLiteral("finished.tmp")));
    EXPECT_FALSE(Exists(home / "Documents/Brantwell Software/Logs/finished.tmp"));
}

}  // namespace
