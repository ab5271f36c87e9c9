/*
 * Checks how CommandLineParser turns an argument list into bound QString and bool variables, and
 * what it warns of when it refuses one. Much of this is table driven: a row gives the words after
 * the program name, and the test body builds argv, declares the targets, parses inside a
 * MessageCapture and compares targets and warnings with the row. The messages pass through the
 * global g_messages, which a capture empties as it starts, so the capture must exist before the
 * parse it watches. Further tests cover binding after a refusal, masking of secret values and the
 * exit on a bare "--".
 */
#include "bridge/CommandLineParser.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {

// Collects Qt messages while a test runs; warnings are kept as "W:text".
std::vector<std::string> g_messages;

// Qt takes a plain function as its handler, so the texts have to land in a global. Messages of
// other types are kept under "?:", so an unexpected debug line also breaks the comparison of the
// lists.
void CollectMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    g_messages.push_back(std::string(type == QtWarningMsg ? "W:" : "?:") + text.toStdString());
}

// Not copyable, because a second copy would put the previous handler back twice. The list itself
// outlives the capture; the next capture empties it.
class MessageCapture {
public:
    MessageCapture() : previous_(qInstallMessageHandler(CollectMessage)) { g_messages.clear(); }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

private:
    QtMessageHandler previous_;
};

// The text of the warning among the messages, "" when there is none: what
// a refused command's status file must say.
std::string WarningText(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages) {
        // rfind from position 0 matches at the very start of the text or not at all. "W:Unknown
        // option -p" yields "Unknown option -p", and the first warning found wins.
        if (message.rfind("W:", 0) == 0) {
            return message.substr(2);
        }
    }
    return "";
}

// Keeps null apart from empty, which QString's own comparison does not do: a target that got no
// value shows as "<null>", one that took the default QString("") shows as "".
std::string Show(const QString& text)
{
    return text.isNull() ? std::string("<null>") : text.toStdString();
}

std::string Show(const char* text)
{
    return text == nullptr ? std::string("<null>") : std::string(text);
}

// The framework's shape: a command word, options with an empty default and
// one switch; "x" has a default of its own.
struct Targets {
    // The targets start with a text that no row expects. A row with kNull therefore passes only if
    // the parser has reset the target, not if it merely left it alone.
    QString command = QStringLiteral("stale");
    QString path = QStringLiteral("stale");
    QString log = QStringLiteral("stale");
    QString validate = QStringLiteral("stale");
    QString x = QStringLiteral("stale");
    // Starts as true for the same reason: rows expecting false show that an absent switch is
    // cleared.
    bool all = true;
};

// The parser keeps hold of these fields and writes to them when it parses, so t has to stay alive
// until then.
void Declare(CommandLineParser& parser, Targets& t)
{
    parser.addArgument(QStringLiteral("command"), t.command);
    parser.addOption(QStringLiteral("path"), t.path, QString(""));
    parser.addOption(QStringLiteral("log"), t.log, QString(""));
    parser.addSwitch(QStringLiteral("all"), t.all);
    parser.addOption(QStringLiteral("validate"), t.validate, QString(""));
    parser.addOption(QStringLiteral("x"), t.x, QStringLiteral("def"));
}

struct ParseCase {
    const char* name;
    std::vector<const char*> args;   // after the program name
    bool accepted;
    const char* command;             // nullptr: still the null text
    const char* path;
    const char* log;
    const char* validate;
    const char* x;
    bool all;
    std::vector<std::string> messages;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing row by its
// name instead of by its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParserParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParserParse, BindsTargetsAndWarns)
{
    const ParseCase& c = GetParam();
    // The program name comes first, as in a real argv, so a row with two words gives an argc of 3.
    // The pointers refer to string literals and stay valid throughout.
    std::vector<const char*> argv = {"/opt/korvadel/korvadel-de"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLineParser parser(static_cast<int>(argv.size()), argv.data());
    Targets t;
    Declare(parser, t);

    MessageCapture capture;
    EXPECT_EQ(c.accepted, parser.parse());
    EXPECT_EQ(c.messages, g_messages);
    // complaint() has to repeat the warning word for word without the "W:" mark, and has to be
    // empty when the parse was accepted.
    EXPECT_EQ(WarningText(g_messages), parser.complaint().toStdString());
    EXPECT_EQ(Show(c.command), Show(t.command));
    EXPECT_EQ(Show(c.path), Show(t.path));
    EXPECT_EQ(Show(c.log), Show(t.log));
    EXPECT_EQ(Show(c.validate), Show(t.validate));
    EXPECT_EQ(Show(c.x), Show(t.x));
    EXPECT_EQ(c.all, t.all);
}

const char* const kNull = nullptr;

// A value after "=" is read much like a word of its own. For "--validate=-1" the "-1" counts as a
// short option, so validate falls back to "" and the warning names "-1". For "--all=1" the switch
// is set and "1" is left over; "run" already fills the command, hence "Too many arguments --1".
// With "--all=" the empty left-over word becomes the command, and "run" is the surplus. The
// literals are split before "e" because a hex escape would otherwise swallow that letter as
// another digit.
const ParseCase kParseCases[] = {
    {"CommandAndOptionsWithEquals", {"run", "--path=C:\\x", "--log=off"},
     true, "run", "C:\\x", "off", kNull, kNull, false, {}},
    {"OptionWithEqualsDoesNotTakeTheNextWord", {"--path=C:\\x", "run"},
     true, "run", "C:\\x", kNull, kNull, kNull, false, {}},
    {"NextWordIsTheValue", {"run", "--path", "C:\\x"},
     true, "run", "C:\\x", kNull, kNull, kNull, false, {}},
    {"OptionAtTheEndTakesItsDefault", {"run", "--log"},
     true, "run", kNull, "", kNull, kNull, false, {}},
    {"OwnDefaultText", {"run", "--x"},
     true, "run", kNull, kNull, kNull, "def", false, {}},
    {"WaitingOptionSwallowsTheCommand", {"--log", "run"},
     false, kNull, kNull, "run", kNull, kNull, false, {"W:Lacking required argument"}},
    {"OptionBeforeOptionTakesItsDefault", {"run", "--log", "--path=C:\\x"},
     true, "run", "C:\\x", "", kNull, kNull, false, {}},
    {"EmptyValueAfterEquals", {"run", "--path="},
     true, "run", "", kNull, kNull, kNull, false, {}},
    {"SplitAtTheFirstEquals", {"run", "--x=a=b"},
     true, "run", kNull, kNull, kNull, "a=b", false, {}},
    {"LaterOccurrenceWins", {"run", "--path=C:\\a", "--path=C:\\b"},
     true, "run", "C:\\b", kNull, kNull, kNull, false, {}},
    {"SwitchBeforeCommand", {"--all", "run"},
     true, "run", kNull, kNull, kNull, kNull, true, {}},
    {"SingleDashIsAWord", {"-"},
     true, "-", kNull, kNull, kNull, kNull, false, {}},
    {"ValueIsReadAsUtf8", {"run", "--path=/srv/Gr\xC3\xBC\xC3\x9F" "e"},
     true, "run", "/srv/Gr\xC3\xBC\xC3\x9F" "e", kNull, kNull, kNull, false, {}},
    {"SurplusWord", {"run", "test"},
     false, "run", kNull, kNull, kNull, kNull, false, {"W:Too many arguments --test"}},
    {"NoArguments", {},
     false, kNull, kNull, kNull, kNull, kNull, false, {"W:Lacking required argument"}},
    {"NamesAreCaseSensitive", {"run", "--Path=C:\\x"},
     false, "run", kNull, kNull, kNull, kNull, false, {"W:Unknown option --Path"}},
    {"UnknownNameIsWrittenAsUtf8", {"run", "--gr\xC3\xB6\xC3\x9F" "e"},
     false, "run", kNull, kNull, kNull, kNull, false,
     {"W:Unknown option --gr\xC3\xB6\xC3\x9F" "e"}},
    {"ShortOption", {"run", "-p"},
     false, "run", kNull, kNull, kNull, kNull, false, {"W:Unknown option -p"}},
    {"ShortOptionWarnsOnceForItsFirstLetter", {"run", "-pq"},
     false, "run", kNull, kNull, kNull, kNull, false, {"W:Unknown option -p"}},
    {"NegativeValueIsAShortOption", {"run", "--validate=-1"},
     false, "run", kNull, kNull, "", kNull, false, {"W:Unknown option -1"}},
    {"SwitchWithValueLeavesASurplusWord", {"run", "--all=1"},
     false, "run", kNull, kNull, kNull, kNull, true, {"W:Too many arguments --1"}},
    {"EmptyWordFillsTheCommand", {"--all=", "run"},
     false, "", kNull, kNull, kNull, kNull, true, {"W:Too many arguments --run"}},
};

// The row's name becomes part of the test's name, so it must be unique within the table and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParserParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PastComplaintCase {
    const char* name;
    std::vector<const char*> args;  // after the program name; parse refuses them
    const char* command;
    const char* path;
};

void PrintTo(const PastComplaintCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParserPastComplaints : public ::testing::TestWithParam<PastComplaintCase> {};

// What was complained of goes with its own value; everything else is bound
// as if it stood alone, silently.
TEST_P(CommandLineParserPastComplaints, BindsTheRestOfTheLine)
{
    const PastComplaintCase& c = GetParam();
    std::vector<const char*> argv = {"korvadel-de"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLineParser parser(static_cast<int>(argv.size()), argv.data());
    Targets t;
    Declare(parser, t);

    MessageCapture capture;
    // An assertion that ends the test here, since binding past complaints has a meaning only after
    // a refused parse.
    ASSERT_FALSE(parser.parse());
    // The refusal has already produced its warning. Emptying the list lets the next check prove
    // that bindPastComplaints() adds none.
    g_messages.clear();
    parser.bindPastComplaints();
    EXPECT_EQ(std::vector<std::string>{}, g_messages);
    EXPECT_EQ(Show(c.command), Show(t.command));
    EXPECT_EQ(Show(c.path), Show(t.path));
}

// In the first row "--SCHOOL=042" is dropped together with its value, so "run" still becomes the
// command and path is bound. "-px" is dropped as one word. In the row with "--" the complaint
// about "--Path" comes earlier, and the "--" is then expected neither to end the process nor to
// keep the following path from being bound.
const PastComplaintCase kPastComplaintCases[] = {
    {"UnknownOptionWithItsValue", {"--SCHOOL=042", "run", "--path=C:\\x"}, "run", "C:\\x"},
    {"SurplusWord", {"run", "test", "--path", "C:\\x"}, "run", "C:\\x"},
    {"ShortOptionWithItsRest", {"-px", "run", "--path=C:\\x"}, "run", "C:\\x"},
    {"NegativeValue", {"--validate=-1", "run", "--path=C:\\x"}, "run", "C:\\x"},
    {"BareDoubleDashPastTheComplaint", {"run", "--Path=y", "--", "--path=C:\\x"}, "run", "C:\\x"},
    {"NoCommandAtAll", {"--path=C:\\x"}, kNull, "C:\\x"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParserPastComplaints, ::testing::ValuesIn(kPastComplaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A secret option ("pwd") beside a plain one ("path"): its value never
// appears in a warning, whatever the parser makes of it.
struct SecretCase {
    const char* name;
    std::vector<const char*> args;
    bool accepted;
    const char* pwd;
    const char* path;
    std::vector<std::string> messages;
};

void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParserSecret : public ::testing::TestWithParam<SecretCase> {};

TEST_P(CommandLineParserSecret, NeverWarnsWithTheValue)
{
    const SecretCase& c = GetParam();
    // "run" fills the single declared argument beforehand, so a further loose word in a row is a
    // surplus one.
    std::vector<const char*> argv = {"korvadel-de", "run"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLineParser parser(static_cast<int>(argv.size()), argv.data());
    QString command;
    QString pwd = QStringLiteral("stale");
    QString path = QStringLiteral("stale");
    parser.addArgument(QStringLiteral("command"), command);
    // The last argument marks the option as secret; path is declared without it and serves as the
    // contrast.
    parser.addOption(QStringLiteral("pwd"), pwd, QString(""), true);
    parser.addOption(QStringLiteral("path"), path, QString(""));

    MessageCapture capture;
    EXPECT_EQ(c.accepted, parser.parse());
    EXPECT_EQ(c.messages, g_messages);
    EXPECT_EQ(WarningText(g_messages), parser.complaint().toStdString());
    EXPECT_EQ(Show(c.pwd), Show(pwd));
    EXPECT_EQ(Show(c.path), Show(path));
}

// Where a warning would quote a word that may be the secret, eight asterisks stand in its place:
// "--pwd=-S3cret" warns of "********", while "--path=-x" still warns of "-x". After an empty pwd
// value the next loose word is masked too, but in "--pwd= --path=x more" another option lies
// between, so "more" is shown. As a separate argument "--path=x" stays an option and pwd takes its
// default ""; directly after "--pwd=" it is refused and path stays null.
const SecretCase kSecretCases[] = {
    {"PlainValue", {"--pwd=S3cret"}, true, "S3cret", kNull, {}},
    {"SingleDashIsAValue", {"--pwd=-"}, true, "-", kNull, {}},
    {"DashValueAfterEquals", {"--pwd=-S3cret"}, false, kNull, kNull, {"W:Unknown option ********"}},
    {"DoubleDashValueAfterEquals", {"--pwd=--S3cret"}, false, kNull, kNull, {"W:Unknown option ********"}},
    {"DeclaredOptionAfterEqualsIsTheValue", {"--pwd=--path=x"}, false, kNull, kNull,
     {"W:Unknown option ********"}},
    {"BareDoubleDashAfterEquals", {"--pwd=--"}, false, kNull, kNull, {"W:Unknown option ********"}},
    {"DashValueAsNextArgument", {"--pwd", "-S3cret"}, false, kNull, kNull, {"W:Unknown option ********"}},
    {"UnknownOptionAsNextArgument", {"--pwd", "--S3cret"}, false, kNull, kNull, {"W:Unknown option ********"}},
    {"DeclaredOptionAsNextArgumentKeepsItsMeaning", {"--pwd", "--path=x"}, true, "", "x", {}},
    {"PlainValueAsNextArgument", {"--pwd", "S3cret"}, true, "S3cret", kNull, {}},
    {"PlainOptionStillNamesItsValue", {"--path=-x"}, false, kNull, "", {"W:Unknown option -x"}},
    // A password split from its "=" by a host or a script.
    {"SurplusWordAfterAnEmptyValue", {"--pwd=", "S3cret"}, false, "", kNull, {"W:Too many arguments --********"}},
    {"SurplusWordAfterAnEmptyNextArgument", {"--pwd", "", "S3cret"}, false, "", kNull,
     {"W:Too many arguments --********"}},
    {"SurplusWordAfterAnotherOptionIsShown", {"--pwd=", "--path=x", "more"}, false, "", "x",
     {"W:Too many arguments --more"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParserSecret, ::testing::ValuesIn(kSecretCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a declared argument there is no place a word could overfill, so "run" and "more" vanish
// without a warning, where the SurplusWord row above is refused.
TEST(CommandLineParser, WordsAreDroppedWhenNoArgumentIsDeclared)
{
    const char* argv[] = {"korvadel-de", "run", "--path", "C:\\x", "more"};
    CommandLineParser parser(5, argv);
    QString path;
    parser.addOption(QStringLiteral("path"), path, QString(""));

    MessageCapture capture;
    EXPECT_TRUE(parser.parse());
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ("C:\\x", Show(path));
}

TEST(CommandLineParser, AppNameIsTheFileNameWithItsExtension)
{
    const char* argv[] = {"/opt/korvadel/bin/korvadel-de.bin"};
    EXPECT_EQ("korvadel-de.bin", Show(CommandLineParser(1, argv).appName()));
    // With a count of 0 there is no program name, and the null argv must not be read.
    EXPECT_TRUE(CommandLineParser(0, nullptr).appName().isEmpty());
}

// The death test matches its pattern against what the child process writes to standard error, so
// the message must go there; collected in g_messages it would be lost with the child.
void PrintToStandardError(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

TEST(CommandLineParserDeathTest, BareDoubleDashEndsTheProcessWithCode2)
{
    const char* argv[] = {"korvadel-de", "run", "--", "--path=C:\\x"};
    // The statement runs in a child process, so the handler installed there does not have to be
    // put back in this one. The child must end inside parse() with code 2; if parse() returned,
    // the test would fail.
    EXPECT_EXIT(
        {
            qInstallMessageHandler(PrintToStandardError);
            CommandLineParser parser(4, argv);
            QString command;
            QString path;
            parser.addArgument(QStringLiteral("command"), command);
            parser.addOption(QStringLiteral("path"), path, QString(""));
            parser.parse();
        },
        ::testing::ExitedWithCode(2), "'--' feature not supported, yet");
}

}  // namespace
