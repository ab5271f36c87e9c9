#include "bridge/LogManager.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include "bridge/BridgeVocabulary.h"
#include "bridge/BuildSettings.h"
#include "bridge/SISMessageWriter.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "utility/XString.h"

namespace {

constexpr int kKeptLogs = 7;
constexpr int kLastConsoleLevel = 7;
constexpr int kLastFileLevel = 9;
constexpr int kProprietaryLevel = 9;

// hh:mm:ss. Qt's clock reads the time zone's file anew for every line.
QString Now()
{
    const platform::LocalTime now = platform::NowLocal();
    char text[8];
    WriteTwoDigits(text, now.hour);
    text[2] = ':';
    WriteTwoDigits(text + 3, now.minute);
    text[5] = ':';
    WriteTwoDigits(text + 6, now.second);
    return QString::fromLatin1(text, sizeof text);
}

// The text as Windows-1252 bytes ('?' for what the code page lacks); false
// when the conversion could not allocate.
bool ToAnsi(const QString& text, XString& ansi)
{
    try {
        ansi.FromWide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()),
                      XString::kAnsiCodePage);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ToAnsi(const QString& text, QByteArray* bytes)
{
    XString ansi;
    if (!ToAnsi(text, ansi)) {
        return false;
    }
    *bytes = QByteArray(ansi.CStr(), ansi.Length());
    return true;
}

QString StatusFolder(const QString& folder)
{
    if (!folder.isEmpty()) {
        return folder;
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return documents + QStringLiteral("/Brantwell Software/Logs");
}

// The path of a status file, in the file system's encoding.
std::string StatusFilePath(const QString& folder, const QString& name)
{
    return QFile::encodeName(QDir(StatusFolder(folder)).filePath(name)).toStdString();
}

// A status file's bytes: the text and CR LF, in the host's code page.
bool StatusBytes(const QString& text, QByteArray& bytes)
{
    return ToAnsi(text + QStringLiteral("\r\n"), &bytes);
}

// Makes the folder with the ancestors it lacks; 0 or the system's errno.
int MakeFolderPath(const QString& folder)
{
    return platform::MakeFolderPath(QFile::encodeName(QDir::cleanPath(folder)).toStdString());
}

// True for prefix-yyyy-MM-dd.log, compared as text: the prefix comes from
// the command line and never becomes a pattern.
bool IsLogOfPrefix(const QString& name, const QString& prefix)
{
    static const QString kShape = QStringLiteral("-0000-00-00.log");
    if (name.size() != prefix.size() + kShape.size() || !name.startsWith(prefix)) {
        return false;
    }
    for (qsizetype i = 0; i < kShape.size(); ++i) {
        const QChar c = name.at(prefix.size() + i);
        const bool fits = kShape.at(i) == QLatin1Char('0') ? c >= QLatin1Char('0') && c <= QLatin1Char('9')
                                                             : c == kShape.at(i);
        if (!fits) {
            return false;
        }
    }
    return true;
}

}  // namespace

LogManager::LogManager(const QString& name, const QString& prefix, const QString& folder)
    : name(name),
      prefix(prefix),
      logFile(std::make_unique<QFile>()),
      console_(stdout, QIODevice::WriteOnly)
{
    levelNames.insert(-1, QStringLiteral("None         "));
    levelNames.insert(0, QStringLiteral("Emergency    "));
    levelNames.insert(1, QStringLiteral("Alert        "));
    levelNames.insert(2, QStringLiteral("Critical     "));
    levelNames.insert(3, QStringLiteral("Error        "));
    levelNames.insert(4, QStringLiteral("Warning      "));
    levelNames.insert(5, QStringLiteral("Progress     "));
    // Level 6 has no name: its lines show an empty field.
    levelNames.insert(7, QStringLiteral("Informational"));
    levelNames.insert(8, QStringLiteral("Debug        "));
    levelNames.insert(9, QStringLiteral("Proprietary  "));
    setLogFolder(folder);
}

LogManager::~LogManager() = default;

LogManager* LogManager::instance(const QString& name, const QString& prefix, const QString& folder,
                                 const QString& title, const QString& version,
                                 const QString& builtOn)
{
    // Never deleted: every object of the run may log until the process ends.
    static LogManager* manager = nullptr;
    if (manager == nullptr) {
        manager = new LogManager(name, prefix, folder);
    } else {
        if (!name.isEmpty()) {
            manager->name = name;
        }
        if (!prefix.isEmpty()) {
            manager->prefix = prefix;
        }
        manager->setLogFolder(folder);
    }
    manager->writeHeader(title, version, builtOn);
    return manager;
}

void LogManager::setLogFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return;
    }
    logDir = std::make_unique<QDir>(folder);
    folderError_ = MakeFolderPath(folder);
    setupLogFile();
}

bool LogManager::setupLogFile()
{
    const QString method = QStringLiteral("LogManager::setupLogFile");
    openError_ = 0;
    if (!logDir || prefix.isEmpty()) {
        log(8, QStringLiteral("Filename or path not set, cannot setup log file."), method);
        return false;
    }
    const QString fileName = prefix + QStringLiteral("-") +
                             QDate::currentDate().toString(LogConstant::FileDateFormat) +
                             QStringLiteral(".log");
    const QString path = logDir->filePath(fileName);

    logFile = std::make_unique<QFile>(path);
    logFd_.Reset();
    // Never through a link at the name, never blocked by a FIFO.
    openError_ = folderError_ != 0 ? folderError_
                                   : platform::OpenFile(QFile::encodeName(path).toStdString(), false, true,
                                                        platform::OpenCreation::kAppendAlways, logFd_);
    const bool opened = openError_ == 0;
    pruneLogs();

    if (opened) {
        log(7, QStringLiteral("Log file ") + path + QStringLiteral(" setup."), method);
    } else {
        log(3, QStringLiteral("Log file ") + path + QStringLiteral(" cannot be opened."), method);
    }
    return opened;
}

bool LogManager::copyLogFile(const QString& folder) const
{
    if (logFile->fileName().isEmpty()) {
        return false;
    }
    const std::string copy =
        QFile::encodeName(QDir(folder).filePath(QFileInfo(logFile->fileName()).fileName())).toStdString();
    platform::EntryKind kind;
    platform::FileDescriptor source;
    std::int64_t size = 0;
    if (platform::GetEntryKind(copy, kind) == 0 ||
        platform::OpenFile(QFile::encodeName(logFile->fileName()).toStdString(), true, false,
                           platform::OpenCreation::kOpenExisting, source) != 0 ||
        platform::FileSize(source.Get(), size) != 0) {
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t read = 0;
    if (platform::ReadFully(source.Get(), bytes.data(), bytes.size(), read) != 0) {
        return false;
    }
    return platform::WriteWhole(copy, bytes.data(), read, platform::Publication::kKeepExisting) == 0;
}

QString LogManager::openFailure() const
{
    return openError_ == 0 ? QString() : QString::fromStdString(platform::ErrorText(openError_));
}

// Keeps the newest kKeptLogs logs of this prefix. Only names of the form
// prefix-yyyy-MM-dd.log count, so a longer prefix that starts with this one
// ("B1" beside "B") keeps its own logs.
void LogManager::pruneLogs()
{
    const QString folder = QFileInfo(logFile->fileName()).absolutePath();
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(QFile::encodeName(folder).toStdString(), "*", entries);
    QStringList logs;
    for (const platform::FolderEntry& entry : entries) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.name));
        if ((entry.kind == platform::EntryKind::kFile || entry.kind == platform::EntryKind::kLink) &&
            IsLogOfPrefix(name, prefix)) {
            logs.append(name);
        }
    }
    while (logs.size() > kKeptLogs) {
        // A log that cannot be removed is left alone.
        platform::RemoveFile(QFile::encodeName(QDir(folder).filePath(logs.takeFirst())).toStdString());
    }
}

void LogManager::log(int logLevel, QString message, QString method)
{
    // A slot: nothing may escape into the emitting object.
    try {
        if (outputMask & kConsole) {
            logTo(logLevel, kConsole, message, method);
        }
        if (outputMask & kFile) {
            logTo(logLevel, kFile, message, method);
        }
    } catch (...) {
    }
}

void LogManager::logTo(int logLevel, int destination, const QString& message, const QString& method)
{
    // Compared unsigned, so -1 reaches neither destination.
    const unsigned level = static_cast<unsigned>(logLevel);
    // One message, one line, on either destination, whatever it quotes.
    if (destination == kConsole && level <= kLastConsoleLevel) {
        writeConsoleLine(logLevel, OneLine(message), OneLine(method));
    } else if (destination == kFile && level <= kLastFileLevel) {
        writeFileLine(logLevel, OneLine(message), OneLine(method));
    }
}

void LogManager::writeFileLine(int logLevel, const QString& message, const QString& method)
{
    if (!fileReady()) {
        return;
    }
    const QString level = levelNames.value(logLevel);
    const QString now = Now();
    // One block for the line: a query's log lines run to kilobytes.
    QString line;
    line.reserve(name.size() + now.size() + level.size() + method.size() + message.size() + 8);
    line.append(name).append(QLatin1Char(':')).append(now).append(QLatin1String(": ")).append(level);
    line.append(QLatin1Char(' ')).append(method).append(QLatin1String(": ")).append(message);
    if (logLevel != kProprietaryLevel) {
        writeFileText(line.append(QLatin1String("\r\n")));
        return;
    }
    // Base64 is ASCII: its bytes are the same in the host's code page.
    const QByteArray encoded = line.toUtf8().toBase64();
    QByteArray bytes = LogConstant::Proprietary.toLatin1();
    bytes.reserve(bytes.size() + encoded.size() + 3);
    bytes.append(':').append(encoded).append("\r\n");
    platform::WriteFully(logFd_.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void LogManager::writeConsoleLine(int logLevel, const QString& message, const QString& method)
{
    const QString& tab = LogConstant::Separator;
    console_ << MessageTag::Log << tab << levelNames.value(logLevel) << tab << Now() << tab << method
             << tab << message << '\n';
    console_.flush();
}

void LogManager::writeFileText(const QString& text)
{
    XString bytes;
    if (ToAnsi(text, bytes)) {
        // A line that cannot be written is dropped, as the file's absence is.
        platform::WriteFully(logFd_.Get(), bytes.CStr(), static_cast<std::size_t>(bytes.Length()));
    }
}

// The log file exists on disk and is open for writing. A file that could not
// be opened takes no lines, even when it exists. The open itself shows that
// the file exists: it is not looked up again for every line.
bool LogManager::fileReady() const
{
    return logFd_.IsOpen();
}

void LogManager::writeHeader(const QString& title, const QString& version, const QString& builtOn)
{
    if (fileReady()) {
        const QString dashes(73, QLatin1Char('-'));
        QStringList lines;
        lines << QString() << dashes
              << (title.isEmpty() ? QStringLiteral("Log File") : title + QStringLiteral(" File"))
              << QStringLiteral(KORVADEL_MAKER_NAME " 2002-") +
                     QDate::currentDate().toString(QStringLiteral("yyyy"))
              << QStringLiteral(KORVADEL_MAKER_WEB) << dashes << QString();
        if (!builtOn.isEmpty()) {
            lines << QStringLiteral("Built on       : ") + builtOn;
        }
        // English month names and AM/PM whatever the user's locale.
        lines << QStringLiteral("Generated on   : ") +
                     QLocale::c().toString(QDateTime::currentDateTime(),
                                           QStringLiteral("MMM dd yyyy hh:mm:ss AP"));
        if (!version.isEmpty()) {
            lines << QStringLiteral("Version        : ") + version;
        }
        lines << QStringLiteral("               : ") + osName() << dashes << QString();
        writeFileText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    if (!title.isEmpty()) {
        writeConsoleLine(7, title + QStringLiteral(" started."), QString());
    }
}

QString LogManager::osName()
{
    const QString pretty = QSysInfo::prettyProductName();
    return pretty.isEmpty() ? QStringLiteral("No OS set.") : pretty;
}

bool LogManager::writeStatusFile(const QString& folder, const QString& name, const QString& text,
                                 QString* failure)
{
    const auto done = [failure](int error) {
        if (error != 0 && failure != nullptr) {
            *failure = QString::fromStdString(platform::ErrorText(error));
        }
        return error == 0;
    };
    QByteArray bytes;
    if (!StatusBytes(text, bytes)) {
        return done(ENOMEM);
    }
    if (const int folderError = MakeFolderPath(StatusFolder(folder))) {
        return done(folderError);
    }
    // Replaced whole, so the host never reads a cut line; never through a
    // link at the name, never blocked by a FIFO.
    const std::string path = StatusFilePath(folder, name);
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const int error = platform::WriteWhole(path, bytes.constData(), size, platform::Publication::kReplace);
    if (error != ENOSPC && error != EDQUOT) {
        return done(error);
    }
    // A full disk has no room for a second copy: the line then goes over
    // the old file in the room it already has, so the host still learns how
    // the run ended.
    platform::FileDescriptor file;
    int inPlace = platform::OpenFile(path, false, true, platform::OpenCreation::kOpenAlways, file);
    if (inPlace == 0) {
        inPlace = platform::WriteFully(file.Get(), bytes.constData(), size);
    }
    if (inPlace == 0) {
        inPlace = platform::TruncateFile(file.Get(), static_cast<std::int64_t>(size));
    }
    if (inPlace == 0) {
        inPlace = platform::SyncFile(file.Get());
    }
    return done(inPlace);
}

bool LogManager::reserveStatusFile(const QString& folder, const QString& name, const QString& text,
                                   platform::ReservedFile& reserve)
{
    QByteArray bytes;
    return StatusBytes(text, bytes) && MakeFolderPath(StatusFolder(folder)) == 0 &&
           reserve.Reserve(StatusFilePath(folder, name), bytes.constData(),
                           static_cast<std::size_t>(bytes.size())) == 0;
}

bool LogManager::removeStatusFile(const QString& folder, const QString& name)
{
    return platform::RemoveFile(StatusFilePath(folder, name)) == 0;
}
