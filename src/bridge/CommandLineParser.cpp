#include "bridge/CommandLineParser.h"

#include <cstdlib>

#include <QFileInfo>
#include <QtGlobal>

#include "utility/XString.h"

namespace {

struct Token {
    enum Kind { kLongOption, kShortOption, kWord, kEnd };

    Kind kind = kEnd;
    QString text;           // the name, the letter or the word
    bool hasValue = false;  // its own value is next: after "=", or after a short letter
};

// How NextToken classifies a text: a word, or the start of an option.
bool IsWord(const QString& text)
{
    return text.size() <= 1 || !text.startsWith(QLatin1Char('-'));
}

// Takes the top of the stack (its back) and classifies it. Parts of a token
// that still have to be read ("=value", the rest after a short letter) go
// back on top, so they are the very next token. A bare "--" never comes
// here: the walk stops at it first.
Token NextToken(QStringList& stack)
{
    if (stack.isEmpty()) {
        return {};
    }
    const QString token = stack.takeLast();
    if (token.startsWith(QLatin1String("--"))) {
        QString name = token.mid(2);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            stack.append(name.mid(equals + 1));
            name.truncate(equals);
        }
        return {Token::kLongOption, name, equals >= 0};
    }
    if (token.size() != 1 && token.startsWith(QLatin1Char('-'))) {
        // The letter is one character, even when it takes two UTF-16 units.
        const qsizetype letterSize = token.at(1).isHighSurrogate() && token.size() > 2 ? 2 : 1;
        const QString rest = token.mid(1 + letterSize);
        if (!rest.isEmpty()) {
            stack.append(rest);
        }
        return {Token::kShortOption, token.mid(1, letterSize), !rest.isEmpty()};
    }
    // A word is never the null text: the positional argument counts as given
    // once it holds one, even an empty one.
    return {Token::kWord, token.isNull() ? QStringLiteral("") : token};
}

}  // namespace

CommandLineParser::CommandLineParser(int argc, const char* const* argv)
{
    if (argc <= 0 || argv == nullptr) {
        return;
    }
    appName_ = QFileInfo(QString::fromUtf8(argv[0])).fileName();
    for (int i = 1; i < argc; ++i) {
        arguments_.append(QString::fromUtf8(argv[i]));
    }
}

void CommandLineParser::addSwitch(const QString& name, bool& target)
{
    CommandLineOption option;
    option.kind = CommandLineOption::kSwitch;
    option.longName = name;
    option.switchTarget = &target;
    options_.append(option);
    target = false;
}

void CommandLineParser::addOption(const QString& name, QString& target, const QString& defaultText, bool secret)
{
    CommandLineOption option;
    option.kind = CommandLineOption::kOptionalValue;
    option.longName = name;
    option.textTarget = &target;
    option.defaultText = defaultText;
    option.secret = secret;
    options_.append(option);
    target = QString();
}

void CommandLineParser::addArgument(const QString& name, QString& target)
{
    argument_ = CommandLineOption();
    argument_.kind = CommandLineOption::kArgument;
    argument_.longName = name;
    argument_.textTarget = &target;
    argumentCount_ = 1;
    target = QString();
}

const CommandLineOption* CommandLineParser::FindLong(const QString& name) const
{
    for (const CommandLineOption& option : options_) {
        if (option.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

const CommandLineOption* CommandLineParser::FindShort(const QString& letter) const
{
    for (const CommandLineOption& option : options_) {
        if (option.shortLetter != 0 && letter == QChar::fromLatin1(option.shortLetter)) {
            return &option;
        }
    }
    return nullptr;
}

// A password's value that would read as an option. After "=" it is the
// value, whatever it looks like; as the next argument it may instead be the
// next option, which keeps its meaning (and a bare "--" its own warning).
bool CommandLineParser::SecretValueRefused(const QString& next, bool valueGiven) const
{
    if (IsWord(next)) {
        return false;
    }
    if (valueGiven) {
        return true;
    }
    if (next == QLatin1String("--")) {
        return false;
    }
    const QString name = next.startsWith(QLatin1String("--")) ? next.mid(2).section(QLatin1Char('='), 0, 0) : QString();
    return name.isEmpty() || FindLong(name) == nullptr;
}

// Where a walk over the arguments stands.
struct CommandLineParser::Walk {
    explicit Walk(const QStringList& arguments)
    {
        for (auto it = arguments.crbegin(); it != arguments.crend(); ++it) {
            stack.append(*it);
        }
    }

    QStringList stack;                           // the arguments still to read, the next one last
    const CommandLineOption* waiting = nullptr;  // an option still without its value
    bool valueGiven = false;                     // waiting's value came after "="
    // The last token left a password empty: a surplus word right after it
    // is most likely the password, split from its option.
    bool afterEmptySecret = false;
};

struct CommandLineParser::Complaint {
    enum Kind {
        kSecretValue,    // a password's value that reads as an option; still on the stack
        kBareDashes,     // "--"; still on the stack
        kUnknownOption,  // taken, its own value (if any) next on the stack
        kSurplusWord,    // taken
    };

    Kind kind = kSurplusWord;
    QString text;
    bool hasValue = false;
};

CommandLineParser::Step CommandLineParser::Next(Walk& walk, Complaint& complaint)
{
    QStringList& stack = walk.stack;
    if (walk.waiting != nullptr && walk.waiting->secret && !stack.isEmpty() &&
        SecretValueRefused(stack.last(), walk.valueGiven)) {
        complaint = {Complaint::kSecretValue, QStringLiteral("Unknown option ") + QLatin1String(kPasswordMask)};
        return Step::kComplaint;
    }
    if (!stack.isEmpty() && stack.last() == QLatin1String("--")) {
        complaint = {Complaint::kBareDashes, QStringLiteral("'--' feature not supported, yet")};
        return Step::kComplaint;
    }
    const Token token = NextToken(stack);
    const bool followsEmptySecret = walk.afterEmptySecret;
    walk.afterEmptySecret = false;
    if (walk.waiting != nullptr) {
        const CommandLineOption* option = walk.waiting;
        walk.waiting = nullptr;
        if (token.kind == Token::kWord) {
            *option->textTarget = token.text;
            walk.afterEmptySecret = option->secret && token.text.isEmpty();
            return Step::kBound;
        }
        *option->textTarget = option->defaultText;
    }

    switch (token.kind) {
    case Token::kLongOption:
    case Token::kShortOption: {
        const bool isLong = token.kind == Token::kLongOption;
        const CommandLineOption* option = isLong ? FindLong(token.text) : FindShort(token.text);
        if (option == nullptr) {
            // A short letter may lie outside Latin-1: the text stays UTF-16.
            complaint = {Complaint::kUnknownOption,
                         QStringLiteral("Unknown option ") + QLatin1String(isLong ? "--" : "-") + token.text,
                         token.hasValue};
            return Step::kComplaint;
        }
        if (option->kind == CommandLineOption::kSwitch) {
            *option->switchTarget = true;
        } else {
            walk.waiting = option;
            walk.valueGiven = token.hasValue;
        }
        return Step::kBound;
    }
    case Token::kWord:
        if (argumentCount_ == 0) {
            return Step::kBound;
        }
        if (!argument_.textTarget->isNull()) {
            complaint = {Complaint::kSurplusWord, QStringLiteral("Too many arguments --") +
                                                      (followsEmptySecret ? QLatin1String(kPasswordMask) : token.text)};
            return Step::kComplaint;
        }
        *argument_.textTarget = token.text;
        return Step::kBound;
    case Token::kEnd:
        break;
    }
    return Step::kEnd;
}

void CommandLineParser::PassOver(Walk& walk, const Complaint& complaint)
{
    switch (complaint.kind) {
    case Complaint::kSecretValue:
        walk.stack.takeLast();
        walk.waiting = nullptr;
        break;
    case Complaint::kBareDashes:
        walk.stack.takeLast();
        break;
    case Complaint::kUnknownOption:
        if (complaint.hasValue) {
            walk.stack.takeLast();
        }
        break;
    case Complaint::kSurplusWord:
        break;
    }
}

bool CommandLineParser::Refuse(const QString& text)
{
    complaint_ = text;
    qWarning("%s", qUtf8Printable(text));
    return false;
}

bool CommandLineParser::parse()
{
    complaint_.clear();
    Walk walk(arguments_);
    for (;;) {
        Complaint complaint;
        switch (Next(walk, complaint)) {
        case Step::kBound:
            break;
        case Step::kComplaint:
            if (complaint.kind == Complaint::kBareDashes) {
                qWarning("%s", qUtf8Printable(complaint.text));
                std::exit(2);
            }
            return Refuse(complaint.text);
        case Step::kEnd:
            return argumentCount_ == 0 || !argument_.textTarget->isNull() ||
                   Refuse(QStringLiteral("Lacking required argument"));
        }
    }
}

void CommandLineParser::bindPastComplaints()
{
    if (argumentCount_ > 0) {
        *argument_.textTarget = QString();
    }
    for (const CommandLineOption& option : options_) {
        if (option.kind == CommandLineOption::kSwitch) {
            *option.switchTarget = false;
        } else {
            *option.textTarget = QString();
        }
    }
    Walk walk(arguments_);
    for (;;) {
        Complaint complaint;
        const Step step = Next(walk, complaint);
        if (step == Step::kEnd) {
            return;
        }
        if (step == Step::kComplaint) {
            PassOver(walk, complaint);
        }
    }
}
