// The command-line parser with the bridge's shape: a command word, switches,
// plain options and the two password options. An input is the argument list,
// one argument a line, as the process receives it (UTF-8, possibly invalid).
// Checks: a password's value, also one split from its "=", never reaches a
// warning; parsing is repeatable (declaring resets every target); an accepted
// line holds its command word.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "FuzzSupport.h"
#include "bridge/CommandLineParser.h"

namespace {

const char* const kSwitches[] = {"all", "att", "demo", "help"};
const char* const kOptions[] = {"group", "paramkey", "path", "logpath", "log", "validate", "connection"};
const char* const kSecrets[] = {"pwdencode", "pwd"};

std::vector<QString> g_warnings;

void CollectMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_warnings.push_back(text);
}

struct Outcome {
    bool accepted = false;
    QString command;
    std::vector<QString> values;
    std::vector<bool> switches;
    std::vector<QString> warnings;

    bool operator==(const Outcome& other) const
    {
        return accepted == other.accepted && command == other.command && values == other.values &&
               switches == other.switches && warnings == other.warnings;
    }
};

Outcome Parse(const std::vector<const char*>& argv)
{
    CommandLineParser parser(static_cast<int>(argv.size()), argv.data());
    Outcome outcome;
    bool switches[std::size(kSwitches)];
    QString values[std::size(kOptions) + std::size(kSecrets)];
    parser.addArgument(QStringLiteral("command"), outcome.command);
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        parser.addSwitch(QString::fromLatin1(kSwitches[i]), switches[i]);
    }
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        parser.addOption(QString::fromLatin1(kOptions[i]), values[i], QString());
    }
    for (std::size_t i = 0; i < std::size(kSecrets); ++i) {
        parser.addOption(QString::fromLatin1(kSecrets[i]), values[std::size(kOptions) + i], QString(), true);
    }
    g_warnings.clear();
    outcome.accepted = parser.parse();
    outcome.warnings = g_warnings;
    outcome.values.assign(std::begin(values), std::end(values));
    outcome.switches.assign(std::begin(switches), std::end(switches));
    return outcome;
}

// The parser ends the process (exit code 2, by design) when a token it reads
// is a bare "--": a whole argument, the value after '=' of a long option, or
// what follows a short option's letter. Such inputs are passed over.
bool MayMeetBareDashes(const QString& token)
{
    if (token == QLatin1String("--")) {
        return true;
    }
    if (token.startsWith(QLatin1String("--"))) {
        const qsizetype equals = token.indexOf(QLatin1Char('='), 2);
        return equals >= 0 && MayMeetBareDashes(token.mid(equals + 1));
    }
    if (token.size() > 1 && token.startsWith(QLatin1Char('-'))) {
        const qsizetype letter = token.at(1).isHighSurrogate() && token.size() > 2 ? 2 : 1;
        return MayMeetBareDashes(token.mid(1 + letter));
    }
    return false;
}

template <std::size_t N>
bool InList(const char* const (&list)[N], const QString& name)
{
    for (const char* entry : list) {
        if (name == QLatin1String(entry)) {
            return true;
        }
    }
    return false;
}

bool IsDeclaredLongOption(const QString& token)
{
    if (!token.startsWith(QLatin1String("--"))) {
        return false;
    }
    const QString name = token.mid(2).section(QLatin1Char('='), 0, 0);
    return InList(kSwitches, name) || InList(kOptions, name) || InList(kSecrets, name);
}

// A word to the parser: no option, whatever it holds.
bool IsWord(const QString& argument)
{
    return argument.size() <= 1 || !argument.startsWith(QLatin1Char('-'));
}

// The values given to a password option: after "--pwd=" or as the argument
// after "--pwd" (unless that is a declared option, which keeps its meaning),
// and a word after an empty "--pwd=", split from it.
QStringList SecretValues(const QStringList& arguments)
{
    QStringList values;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        if (!InList(kSecrets, name)) {
            continue;
        }
        const bool split = equals == argument.size() - 1 && i + 1 < arguments.size() && IsWord(arguments.at(i + 1));
        if (split) {
            values << arguments.at(i + 1);
        } else if (equals >= 0) {
            values << argument.mid(equals + 1);
        } else if (i + 1 < arguments.size() && !IsDeclaredLongOption(arguments.at(i + 1))) {
            values << arguments.at(i + 1);
        }
    }
    return values;
}

// The part of a warning that comes from the command line.
QString GivenPart(const QString& warning)
{
    for (const char* fixed : {"Unknown option ", "Too many arguments --"}) {
        if (warning.startsWith(QLatin1String(fixed))) {
            return warning.mid(static_cast<qsizetype>(std::strlen(fixed)));
        }
    }
    return QString();
}

// A value that could show in a warning only through the password: no other
// argument holds it, and it is more than asterisks.
bool OnlyThePasswordHolds(const QString& value, const QStringList& arguments)
{
    if (value.size() < 2 || value.count(QLatin1Char('*')) == value.size()) {
        return false;
    }
    qsizetype holders = 0;
    for (const QString& argument : arguments) {
        holders += argument.contains(value) ? 1 : 0;
    }
    return holders <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(CollectMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = fuzz::Split(data, size, '\n');
    std::vector<const char*> argv = {"korvadel-de"};
    QStringList arguments;
    for (const std::string& part : parts) {
        argv.push_back(part.c_str());
        arguments << QString::fromUtf8(part.c_str());
        if (MayMeetBareDashes(arguments.back())) {
            return 0;
        }
    }

    const Outcome first = Parse(argv);
    fuzz::Require(Parse(argv) == first, "a second parse of the same line differs");
    fuzz::Require(!first.accepted || !first.command.isNull(), "an accepted line has no command word");
    fuzz::Require(first.accepted == first.warnings.empty(), "a refusal without a warning, or a warning on success");

    for (const QString& value : SecretValues(arguments)) {
        // "--pwd=X" holds X once; "--pwd" "X" holds it in X's own argument.
        if (!OnlyThePasswordHolds(value, arguments)) {
            continue;
        }
        for (const QString& warning : first.warnings) {
            fuzz::Require(!GivenPart(warning).contains(value), "a warning shows a password's value");
        }
    }
    return 0;
}
