/*
 * Carries one command from the process arguments to an exit code and, where a folder is given, to
 * status files the host reads. processCommandLine binds the arguments into values_ and switches_,
 * repairs and checks them, takes the folder for a run and hands the command to dispatch;
 * writeStatus then records the outcome. Messages leave as signals, which the constructor links to
 * the message writer and the log manager. Parameters must be declared before the command line is
 * processed, because their keys decide which options are accepted and which values are masked.
 */
#include "bridge/SISConfig.h"

#include <exception>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include "bridge/BridgeVocabulary.h"
#include "bridge/CommandLineParser.h"
#include "bridge/LogManager.h"
#include "bridge/PasswordDecoder.h"
#include "bridge/SISMessageWriter.h"
#include "platform/FolderLock.h"
#include "platform/PartialFiles.h"
#include "platform/StopSignals.h"
#include "utility/XException.h"
#include "utility/XString.h"
#include "writer/TaskBase.h"

namespace {

// The status file holds a single line, replaced as the run goes from running to its end; the
// finished file marks that line as final.
const QString kStatusFile = QStringLiteral("BridgeStatus.tmp");
const QString kFinishedFile = QStringLiteral("finished.tmp");
// Without an AP part Qt reads hh as 0 to 23; MM is the month and mm the minute.
const QString kStatusTimeFormat = QStringLiteral("yyyy/MM/dd hh:mm:ss");

// The process-wide log manager, fetched once by the constructor: every
// LogManager::instance call writes a header block into the open log.
LogManager* g_logManager = nullptr;

LogManager* Logs()
{
    return g_logManager;
}

QString StatusTime()
{
    return QDateTime::currentDateTime().toString(kStatusTimeFormat);
}

}  // namespace

// A null job is replaced by the one createTask makes. The log manager is fetched before the
// connections because they need it as receiver; with an empty prefix and folder this call opens no
// log file. The bridge and the job are linked to the writer alike, so either can report to the
// host.
SISConfig::SISConfig(TaskBase* job)
    : QObject(nullptr),
      task_(nullptr),
      folderLock_(std::make_unique<platform::FolderLock>()),
      finishedReserve_(std::make_unique<platform::ReservedFile>())
{
    bridgeFrameworkVersion_ = QStringLiteral("1.0.0.2");
    bridgeType_ = QStringLiteral("Data Extractor");
    task_ = job ? job : createTask();
    for (const QString& group : {Key::Global, Key::Connection, Key::School}) {
        groups_.insert(group, new QList<BridgeParam*>());
    }
    g_logManager = LogManager::instance(bridgeShortName_, QString(), QString(), QString(), QString(), QString());
    if (LogManager* manager = Logs()) {
        connect(task_, &TaskBase::writeLog, manager, &LogManager::log);
        connect(this, &SISConfig::writeLog, manager, &LogManager::log);
    }
    if (SISMessageWriter::instance()) {
        connectSignals(this);
        connectSignals(task_);
    }
}

SISConfig::~SISConfig()
{
    // The group lists are owned through raw pointers: the parameters go first, while the list that
    // reaches them still exists.
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        BridgeParam::deleteAll(*it.value());
        delete it.value();
    }
}

// Both the bridge and the job declare the same host signals; each goes one to
// one to the writer's slot of the same meaning.
void SISConfig::connectSignals(QObject* source)
{
    SISMessageWriter* writer = SISMessageWriter::instance();
    // These connections are matched by their text at run time. A signature that differs from the
    // declared signal or slot still compiles, but Qt then only warns and that message never
    // reaches the writer.
    const auto link = [&](const char* signal, const char* slot) {
        connect(source, signal, writer, slot);
    };
    link(SIGNAL(writeVersion(QString, QString, QString, QString, QString)),
         SLOT(outVersion(QString, QString, QString, QString, QString)));
    link(SIGNAL(writeParams(QString, QString, QString, QString)),
         SLOT(outParams(QString, QString, QString, QString)));
    link(SIGNAL(writeHiddenParam(QString, QString)), SLOT(outHiddenParam(QString, QString)));
    link(SIGNAL(writeList(QString, QString, QString, QString)), SLOT(outList(QString, QString, QString, QString)));
    link(SIGNAL(writeFile(QString, QString)), SLOT(outFile(QString, QString)));
    link(SIGNAL(writeDate(QString, QString, QString)), SLOT(outDate(QString, QString, QString)));
    link(SIGNAL(writeTest(QString, QString, QString)), SLOT(outTest(QString, QString, QString)));
    link(SIGNAL(writeProgress(QString, int)), SLOT(outProgress(QString, int)));
    link(SIGNAL(writeProgressIncrement(QString)), SLOT(outProgress_increment(QString)));
    link(SIGNAL(writeProgressWarning(QString)), SLOT(outProgress_warning(QString)));
    link(SIGNAL(writeSetting(QString, int)), SLOT(outSetting(QString, int)));
    link(SIGNAL(writeSettingIncrement(QString, QString, QString, QString)),
         SLOT(outSetting_increment(QString, QString, QString, QString)));
    link(SIGNAL(writeWarning(QString, QString)), SLOT(outWarning(QString, QString)));
    link(SIGNAL(writeMissing(QString, QString)), SLOT(outMissing(QString, QString)));
    link(SIGNAL(writeError(QString, QString)), SLOT(outError(QString, QString)));
    link(SIGNAL(clearMessages()), SLOT(clearMessages()));
}

// Publishes the bridge's identity in values_ under the members' names. The texts are copied, so a
// member changed after this call keeps its old text there.
void SISConfig::initFramework()
{
    addFrameworkParams();
    // The time is that of compiling this source file; a build that does not recompile it keeps the
    // older stamp.
    bridgeBuildDate_ = QStringLiteral(__DATE__ " " __TIME__);
    const QList<QPair<QString, QString>> identity = {
        {QStringLiteral("bridgeTitle_"), bridgeTitle_},
        {QStringLiteral("bridgeType_"), bridgeType_},
        {QStringLiteral("bridgeShortName_"), bridgeShortName_},
        {QStringLiteral("bridgeVersion_"), bridgeVersion_},
        {QStringLiteral("bridgeFrameworkVersion_"), bridgeFrameworkVersion_},
        {QStringLiteral("bridgeAlias_"), bridgeAlias_},
        {QStringLiteral("bridgeUserGuideFileName_"), bridgeUserGuideFileName_},
        {QStringLiteral("bridgeCopyright_"), bridgeCopyright_},
        {QStringLiteral("bridgeBuildDate_"), bridgeBuildDate_},
    };
    for (const auto& [member, value] : identity) {
        values_.insert(member, value);
    }
}

// Returns the exit code of the process. The order matters: arguments are logged with passwords
// masked, then parsed, then repaired, then checked, and only a run that passed all of it takes the
// folder. Refusals leave early with their own code; a dispatched command ends in writeStatus,
// which can still turn success into 1.
int SISConfig::processCommandLine(int argc, char** argv)
{
    // Gives the manager the current short name when there is one; the empty prefix and folder
    // leave its log file as it is.
    LogManager::instance(bridgeShortName_, QString(), QString(), QString(), QString(), QString());
    logArguments(argc, argv);

    CommandLineParser parser(argc, argv);
    // The parser keeps pointers to these targets, so the entries must stay in place until binding
    // is over.
    parser.addArgument(Key::Command, values_[Key::Command]);
    for (int i = 0; i < switchKeys_.size(); ++i) {
        parser.addSwitch(switchKeys_.at(i), switchValueRef(i));
    }
    const QStringList secrets = passwordKeys();
    for (const QString& key : paramKeys_) {
        parser.addOption(key, values_[key], QString(), secrets.contains(key));
    }
    // Installed before parse because the parser complains through Qt warnings, which this handler
    // passes to the log and the host.
    qInstallMessageHandler(&SISConfig::qMessageOutput);
    const bool parsed = parser.parse();
    emit writeLog(8, QStringLiteral("Parsing arguments ") + (parsed ? "succeeded." : "failed."),
                  QStringLiteral("SISConfig:::processCommandLine"));
    // A refused run tells its folder why, wherever the command word and
    // --path stand on the line.
    if (!parsed) {
        parser.bindPastComplaints();
    }
    const QString command = values_.value(Key::Command);
    // Only a run has files and marks to leave in order when it is stopped.
    if (command != Key::Run) {
        platform::EndAtStopSignals();
    }

    if (!parsed || command == Key::Help || switches_.value(Key::Help)) {
        QTextStream err(stderr);
        err << "Usage: " << OneLine(usageText(parser.appName())) << '\n';
        err.flush();
        const int result = commandHelp();
        // Only a run that was refused goes on from here, to leave the parser's complaint in its
        // folder. A run asked for with the help switch parsed well and ends here without a status.
        // The path is normalized first, since the status files are placed by it.
        if (parsed || command != Key::Run) {
            return result;
        }
        optionRefusal_ = parser.complaint();
        applyFixUps();
        return foldersUsable() ? refuseRun(result) : result;
    }

    applyFixUps();
    if (!foldersUsable()) {
        emitStartEnd();
        return 1;
    }
    QString refusal;
    // Judges the encoded text as it was given; the decoded one made by applyFixUps would no longer
    // show a bad letter.
    if (!encodedPasswordsValid(refusal)) {
        emit writeError(Key::PwdEncode, refusal);
        emitStartEnd();
        return writeStatus(1, values_.value(Key::Path), refusal);
    }
    // Validation is switched on by the value being a decimal number: "3" gives variant 3, while an
    // empty or other text leaves validateMode false and the variant 0.
    bool validateMode = false;
    const int variant = values_.value(Key::Validate).toInt(&validateMode, 10);

    const int requirements = checkRequirements(command);
    if (requirements != 0) {
        emitStartEnd();
        return command == Key::Run ? refuseRun(requirements) : requirements;
    }

    const QString path = values_.value(Key::Path);
    setLogMode(Logs(), values_.value(Key::Log));
    const int extractMask = computeExtractMask();
    // A run that does not take the folder's lock writes nothing there: what
    // the folder holds may be another run's. Its error line and exit code
    // tell.
    if (command == Key::Run && !takeFolder(path)) {
        emitStartEnd();
        return 1;
    }

    // A command that throws is reported like one that failed, so "run" never
    // leaves "Extract Running" behind.
    QString message;
    const int result = runGuarded(
        [&] {
            // Logs the text of a standard exception and passes it on, so the outcome is still
            // settled outside this function. Anything else thrown goes out without this log line.
            try {
                return dispatch(command, validateMode, variant, extractMask, message);
            } catch (const std::exception& e) {
                emit writeLog(3, QString::fromLatin1(e.what()), QStringLiteral("SISConfig::processCommandLine"));
                throw;
            }
        },
        message);
    return writeStatus(result, path, message);
}

// Runs the one handler that fits the command, or its validating twin. Most branches set message to
// the failure text before the call; that is harmless on success, because writeStatus uses the
// message only for a result other than 0.
int SISConfig::dispatch(const QString& command, bool validateMode, int variant, int extractMask,
                        QString& message)
{
    if (command == Key::Params) {
        message.clear();
        const int result = validateMode ? validateParams(variant, message) : commandParams(message);
        // A result of 1 replaces whatever the handler wrote by the general text; another failure
        // code keeps the handler's own message.
        if (result == 1) {
            message = QStringLiteral("Failed retrieving parameters.");
        }
        return result;
    }
    if (command == Key::Defaults) {
        message = QStringLiteral("Failed retrieving default settings.");
        return validateMode ? validateDefaults(variant) : commandDefaults();
    }
    if (command == Key::Test) {
        LogHeader(QString());
        message = QStringLiteral("Failed testing parameters.");
        const QString group = values_.value(Key::Group);
        return validateMode ? validateTest(variant, group, message) : commandTest(group, message);
    }
    if (command == Key::Run) {
        message = QStringLiteral("Failed on extraction.");
        // Without its running status the host cannot follow the run: none starts.
        if (!prepareRun()) {
            return 1;
        }
        if (validateMode) {
            return validateRun(variant, extractMask);
        }
        const int result = commandRun(extractMask);
        // The host shows the status; it says why the run failed.
        if (result != 0 && !task_->FailureReason().isEmpty()) {
            message += QLatin1Char(' ') + task_->FailureReason();
        }
        return result;
    }
    if (command == Key::Version) {
        message = QStringLiteral("Failed retrieving version.");
        return validateMode ? validateVersion(variant) : commandVersion();
    }
    bridgeProblem(QStringLiteral("This command has not been defined: ") + command);
    message = QStringLiteral("Command not defined.");
    return 1;
}

// The options whose values are passwords: each password parameter and the
// plain key its value is decoded into.
QStringList SISConfig::passwordKeys() const
{
    QStringList keys;
    for (const BridgeParam* param : params_) {
        if (param->type == ParamType::Password) {
            keys << param->key;
        }
        if (!param->decodedKey().isEmpty()) {
            keys << param->decodedKey();
        }
    }
    return keys;
}

// Passwords never reach the log: the value of a password option, whether
// given after "=" or as the next argument, is written as the mask, and so is
// the argument after an empty "=": a password split from its option.
void SISConfig::logArguments(int argc, char** argv)
{
    const QStringList secretKeys = passwordKeys();
    LogManager* manager = Logs();
    bool maskNext = false;
    for (int i = 0; i < argc; ++i) {
        QString argument = QString::fromUtf8(argv[i]);
        if (maskNext) {
            argument = QString::fromLatin1(kPasswordMask);
            maskNext = false;
        } else if (argument.startsWith(QLatin1String("--"))) {
            const int equals = argument.indexOf(QLatin1Char('='));
            // For "--pwd=abc" the sign is at 5 and mid(2, 3) gives "pwd"; without a sign the
            // length -1 takes the rest. If that key is secret, "--pwd" and "--pwd=" both mask the
            // next argument, whereas "--pwd=abc" is masked in place.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            if (secretKeys.contains(name)) {
                maskNext = equals < 0 || equals == argument.size() - 1;
                if (equals >= 0) {
                    argument = argument.left(equals + 1) + QString::fromLatin1(kPasswordMask);
                }
            }
        }
        // logTo does not look at outputMask, so the mask is tested here.
        for (const int destination : {LogManager::kConsole, LogManager::kFile}) {
            if (manager->outputMask & destination) {
                manager->logTo(8, destination, QStringLiteral("Arguments: ") + argument,
                               QStringLiteral("SISConfig::processCommandLine"));
            }
        }
    }
}

QString SISConfig::usageText(const QString& appName) const
{
    QString usage = appName + QStringLiteral(" [") + Key::Command + QStringLiteral("]");
    for (const QString& key : switchKeys_) {
        usage += QStringLiteral(" [--") + key + QStringLiteral("]");
    }
    for (const QString& key : paramKeys_) {
        const BridgeParam* param = findParam(key);
        // A key without a declared parameter is listed too; only types named in NotInUsage are
        // left out.
        if (param == nullptr || !ParamType::NotInUsage.contains(param->type)) {
            usage += QStringLiteral(" [--") + key + QStringLiteral("=value]");
        }
    }
    return usage;
}

// Folder values may arrive with a stray '"' where the host quoted a trailing
// separator, and with '\' separators (normalFolder).
void SISConfig::applyFixUps()
{
    for (const QString& key : paramKeys_) {
        const BridgeParam* param = findParam(key);
        if (param == nullptr) {
            continue;
        }
        QString& value = values_[key];
        const QString decodedKey = param->decodedKey();
        // A path is normalized in place. An encoded password keeps its value and puts the decoded
        // one under the second key, replacing a plain password given there; when it is empty, the
        // plain one stands.
        if (param->namesPath()) {
            value = normalFolder(value);
        } else if (!decodedKey.isEmpty() && !value.isEmpty()) {
            values_.insert(decodedKey, LetterPairDecode(value));
        }
    }
}

// An encoded password the host's encoder cannot have made would decode into
// another password: it is refused, and its value is never shown.
bool SISConfig::encodedPasswordsValid(QString& refusal) const
{
    for (const BridgeParam* param : params_) {
        const QString value = values_.value(param->key);
        // An empty value counts as not given and passes. The first bad one ends the search, so the
        // refusal names a single parameter.
        if (!param->decodedKey().isEmpty() && !value.isEmpty() && !IsLetterPairEncoded(value)) {
            refusal = QStringLiteral("The encoded password (") + param->key
                      + QStringLiteral(") was refused: it must be pairs of letters of the host's alphabet, none of them "
                                       "standing for a NUL byte.");
            return false;
        }
    }
    return true;
}

// Builds the bit mask handed to the extraction; -1 has every bit set. Later switches act on what
// earlier ones left: Demo replaces the mask by 1 even beside All, and Att keeps only bit 2 of it.
// Att alone gives -1 & 2 = 2, Demo with Att gives 1 & 2 = 0.
int SISConfig::computeExtractMask() const
{
    int mask = -1;
    if (switches_.value(Key::All)) {
        mask = -1;
    }
    if (switches_.value(Key::Demo)) {
        mask = 1;
    }
    if (switches_.value(Key::Att)) {
        mask &= 2;
    }
    return mask;
}

// Opens the run's log, clears the previous finished mark, reserves the new one and announces the
// run. The result is false only when the running status could not be written; trouble with the log
// or the reserve does not stop the run.
bool SISConfig::prepareRun()
{
    LogManager* manager = Logs();
    const QString path = values_.value(Key::Path);
    QString logFolder = values_.value(Key::LogPath);
    if (logFolder.isEmpty()) {
        logFolder = path;
    }
    // Characters outside this set become "_", among them blanks, slashes, backslashes and colons,
    // so the school value cannot add a folder to the log's name: "AB-12/3" becomes "AB-12_3".
    static const QRegularExpression kUnsafe(
        QStringLiteral("[^A-Z,a-z,0-9,\\^,\\&,\\',\\@,\\{,\\},\\[,\\],\\,,\\$,\\=,\\!,\\-,\\#,\\(,\\),\\%,\\.,\\+,\\~,\\_]"));
    QString logName = bridgeShortName_ + QLatin1Char('-') + values_.value(Key::School);
    logName.replace(kUnsafe, QStringLiteral("_"));

    // setLogFolder already tries to open a file, but under the prefix held so far. The explicit
    // setupLogFile after the prefix is set opens the one meant for this run.
    manager->setLogFolder(logFolder);
    manager->prefix = logName;
    if (!manager->setupLogFile()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) {
            documents = QDir::homePath();
        }
        // The folder and the name joined as the file's path, and the
        // system's reason after them.
        QString failed = QDir(logFolder).filePath(logName);
        const QString reason = manager->openFailure();
        if (!reason.isEmpty()) {
            failed += QStringLiteral(" (") + reason + QLatin1Char(')');
        }
        emit writeError(QStringLiteral("Log File Error"),
                        QStringLiteral("Could not write to: ") + failed + QStringLiteral(". Will now write to: ")
                            + documents + QLatin1Char('/') + logName);
        manager->setLogFolder(documents);
        manager->prefix = logName;
        manager->setupLogFile();
    }
    // The old mark goes before the new status is written; otherwise the host could take an earlier
    // run's mark for the end of this one.
    LogManager::removeStatusFile(path, kFinishedFile);
    if (!LogManager::reserveStatusFile(path, kFinishedFile, QStringLiteral("finished"), *finishedReserve_)) {
        emit writeLog(8, QStringLiteral("finished.tmp will be written at the end of the run."),
                      QStringLiteral("SISConfig::prepareRun"));
    }
    const bool statusWritten =
        writeStatusFile(path, kStatusFile, StatusTime() + LogConstant::Separator + QStringLiteral("Extract Running"));
    LogHeader(QString());
    // From here the console gets no more log lines, while the file bit stays set; setLogMode had
    // left both on for this mode.
    if (values_.value(Key::Log) == Key::Extract) {
        manager->outputMask = -2;
    }
    return statusWritten;
}

int SISConfig::refuseRun(int result)
{
    return writeStatus(result, values_.value(Key::Path), optionRefusal_);
}

// Writes the final status line and the finished mark, and returns the exit code. With no folder,
// or when statusFilesFree says no, nothing is written and the result comes back unchanged. A
// failure code is kept as it is; a 0 becomes 1 when either file could not be written.
int SISConfig::writeStatus(int result, const QString& folder, const QString& message)
{
    if (folder.isEmpty() || !statusFilesFree(folder)) {
        return result;
    }
    const QString word = result == 0 ? QStringLiteral("Succeeded") : QStringLiteral("Failed");
    const QString detail = result == 0 ? QStringLiteral("Succeeded") : OneLine(message);
    const QString& tab = LogConstant::Separator;
    // The status goes first, so a host that waits for the finished mark finds the outcome in place
    // when the mark appears.
    const bool statusWritten = writeStatusFile(folder, kStatusFile, StatusTime() + tab + word + tab + detail);
    // finished.tmp tells the host that the status line is this command's
    // end: beside any other line it must not stand.
    if (!statusWritten) {
        LogManager::removeStatusFile(folder, kFinishedFile);
    }
    // The run's own copy, written when it started, needs no room now.
    const bool finishedWritten =
        statusWritten && ((finishedReserve_->IsReserved() && finishedReserve_->Publish() == 0) ||
                          writeStatusFile(folder, kFinishedFile, QStringLiteral("finished")));
    // The host reads the outcome from these files: one it cannot read is no success.
    return statusWritten && finishedWritten ? result : (result == 0 ? 1 : result);
}

// A status file that cannot be written (a link or a FIFO at its name, a
// folder that cannot be made) is reported with the system's reason; the
// caller decides what fails.
bool SISConfig::writeStatusFile(const QString& folder, const QString& name, const QString& text)
{
    QString reason;
    if (LogManager::writeStatusFile(folder, name, text, &reason)) {
        return true;
    }
    emit writeError(QStringLiteral("Status File Error"), QStringLiteral("Could not write the status file: ")
                                                             + QDir(folder).filePath(name) + QStringLiteral(" (")
                                                             + reason + QLatin1Char(')'));
    return false;
}

void SISConfig::bridgeProblem(const QString& message)
{
    emit writeError(QStringLiteral("Bridge Problem"), message);
}

int SISConfig::methodNotDefined(const QString& key)
{
    emit writeWarning(QStringLiteral("Not defined"), QStringLiteral("Tried to call undefined method: ") + key);
    return 1;
}

// Bit 1 of the mask is the console and bit 2 the file. -1 sets both and 0 neither; -2 clears only
// bit 1, leaving the file, and -3 clears only bit 2, leaving the console. An unknown or empty mode
// keeps both.
void SISConfig::setLogMode(LogManager* manager, const QString& mode)
{
    manager->outputMask = -1;
    if (mode == Key::Off) {
        manager->outputMask = 0;
    }
    if (mode == Key::ConsoleOff) {
        manager->outputMask = -2;
    }
    if (mode == Key::FileOff) {
        manager->outputMask = -3;
    }
    if (mode == Key::Extract) {
        manager->outputMask = -1;
        logMode_ = Key::Extract;
    }
}

// Debug and info texts go to the log alone, at level 8, which the console does not take. Warnings
// and worse also reach the host. The handler is static, so it calls the log manager and the writer
// directly instead of emitting signals.
void SISConfig::qMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    static const QString kMethod = QStringLiteral("SISConfig::qMessageOutput");
    static const QString kOptions = QStringLiteral("options");
    LogManager* manager = Logs();
    SISMessageWriter* writer = SISMessageWriter::instance();
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        manager->log(8, text, kMethod);
        break;
    case QtWarningMsg:
        manager->log(4, text, kMethod);
        writer->outWarning(kOptions, text);
        break;
    case QtCriticalMsg:
        manager->log(3, text, kMethod);
        writer->outError(kOptions, text);
        break;
    // Qt ends the process once the handler returns from a fatal message, so both reports must be
    // made here.
    case QtFatalMsg:
        manager->log(2, text, kMethod);
        writer->outError(kOptions, text);
        break;
    }
}

LogManager* SISConfig::logManager()
{
    return Logs();
}

// Sent by the refusals that follow the fix-ups in processCommandLine, so the host sees progress
// begin and end although no command ran.
void SISConfig::emitStartEnd()
{
    emit writeProgress(MessageTag::StartProgress, 0);
    emit writeProgress(MessageTag::EndProgress);
}
