#pragma once
// Binds the process arguments to variables the caller owns: one positional
// argument, switches (bool) and options with an optional value (QString).
// Every complaint is a Qt warning followed by the result false, and the
// parser keeps its text; a bare "--" ends the process with exit code 2.
// Nothing is thrown.

#include <QList>
#include <QString>
#include <QStringList>

// One declared switch, option or positional argument. The target belongs to
// the caller and must outlive the parser.
struct CommandLineOption {
    enum Kind { kArgument = 0, kSwitch = 2, kOptionalValue = 4 };

    int kind = kArgument;
    char shortLetter = 0;             // 0: none
    QString longName;                 // the text after "--"
    bool* switchTarget = nullptr;     // set for a switch
    QString* textTarget = nullptr;    // set for an option or the argument
    QString defaultText;              // taken when an option comes without a value
    bool secret = false;              // a password: no part of its value is ever shown
};

class CommandLineParser {
public:
    // Reads argv as UTF-8; argc 0 leaves both the name and the arguments empty.
    CommandLineParser(int argc, const char* const* argv);

    // The file name part of argv[0], extension kept.
    QString appName() const { return appName_; }

    // Each declaration resets its target: false, or the null text.
    void addSwitch(const QString& name, bool& target);
    // A secret option's value never appears in a warning: when what follows
    // it (after "=", or as the next argument unless that names a declared
    // option) does not read as a word, parse fails with the warning
    // "Unknown option " and the password mask, whatever the value's length.
    // A surplus word right after a secret option given empty (the password
    // split from its "=") is shown as the mask too.
    void addOption(const QString& name, QString& target, const QString& defaultText, bool secret = false);
    void addArgument(const QString& name, QString& target);

    // True when the command line was accepted; false after a warning, whose
    // text complaint() then gives.
    bool parse();
    // Why parse refused the command line ("Unknown option --x"); empty when
    // it accepted it.
    const QString& complaint() const { return complaint_; }
    // After parse failed: binds the whole command line afresh, silently
    // dropping what parse complained of, so that a refused command still
    // learns its folder wherever it was given.
    void bindPastComplaints();

private:
    struct Walk;
    struct Complaint;
    enum class Step { kBound, kComplaint, kEnd };

    // Binds the next token of the walk, or stops at one it complains of,
    // before or after taking it (complaint tells which and why); kEnd once
    // every argument was read.
    Step Next(Walk& walk, Complaint& complaint);
    // Goes on past a complaint as if its token had not been given.
    static void PassOver(Walk& walk, const Complaint& complaint);
    // Warns with the text, keeps it as the complaint and returns false.
    bool Refuse(const QString& text);
    const CommandLineOption* FindLong(const QString& name) const;
    const CommandLineOption* FindShort(const QString& letter) const;
    bool SecretValueRefused(const QString& next, bool valueGiven) const;

    QList<CommandLineOption> options_;
    QStringList arguments_;
    QString appName_;
    CommandLineOption argument_;
    int argumentCount_ = 0;
    QString complaint_;
};
