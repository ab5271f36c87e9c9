// SISConfig: the folder values of a command line and the lock that lets one
// run at a time work in an output folder.
#include "bridge/SISConfig.h"

#include <cerrno>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "bridge/BridgeVocabulary.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/StopSignals.h"
#include "writer/QStringToXString.h"

namespace {

const QString kLockFile = QStringLiteral("BridgeRun.lock");
const QString kMethod = QStringLiteral("SISConfig::takeFolder");
// A first run of a large school takes minutes; a run that waits longer than
// this one leaves the folder to the next task the host starts.
constexpr int kRunWaitSeconds = 600;
constexpr int kRetryMilliseconds = 100;

int RunWaitSeconds()
{
#ifdef KORVADEL_TEST_RUN_WAIT
    // Test builds only: KORVADEL_TEST_RUN_WAIT=<seconds> shortens the wait.
    if (const char* seconds = std::getenv("KORVADEL_TEST_RUN_WAIT")) {
        return std::atoi(seconds);
    }
#endif
    return kRunWaitSeconds;
}

std::string LockPath(const QString& folder)
{
    return QFile::encodeName(QDir(folder).filePath(kLockFile)).toStdString();
}

// The lock file is missing and could not be made: the folder takes no new
// files (a read-only file system, a folder that is missing or no folder, no
// permission). A lock that fails on a file that could be made is no such
// case.
bool TakesNoFiles(const std::string& lock, int error, platform::LockStep failed)
{
    platform::EntryKind kind;
    if (failed == platform::LockStep::kLock || platform::GetEntryKind(lock, kind) == 0) {
        return false;
    }
    return error == EROFS || error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM;
}

// The lock cannot be taken by any process: the file system has no locks,
// or what stands at the lock file's name is no file to lock. Every other
// failure (too many open files, no memory, another user's file that cannot
// be opened) is this process's alone, and another run may hold the folder.
bool NoRunCanHold(int error, platform::LockStep failed)
{
    if (failed == platform::LockStep::kLock) {
        return error == ENOLCK || error == EOPNOTSUPP;
    }
    return failed == platform::LockStep::kOpen &&
           (error == platform::kErrorSymbolicLink || error == platform::kErrorNotRegularFile || error == EISDIR);
}

// Why the lock cannot be taken, for the error line.
QString LockProblem(int error)
{
    switch (error) {
    case platform::kErrorSymbolicLink:
        return kLockFile + QStringLiteral(" is a symbolic link");
    case platform::kErrorNotRegularFile:
        return kLockFile + QStringLiteral(" is not a regular file");
    case EISDIR:
        return kLockFile + QStringLiteral(" is a folder");
    default:
        return QString::fromStdString(platform::ErrorText(error));
    }
}

}  // namespace

// One form for every writer: '"' and '\' are separators, a relative folder
// is taken from the current one and "." and ".." are resolved in the text,
// as Windows resolves them.
QString SISConfig::normalFolder(const QString& value)
{
    if (value.isEmpty()) {
        return value;
    }
    QString folder = value;
    folder.replace(QLatin1Char('"'), QLatin1Char('/')).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(folder)) {
        folder = QDir::currentPath() + QLatin1Char('/') + folder;
    }
    return QDir::cleanPath(folder);
}

// Paths are Windows-1252 inside the program: a name that cannot be held
// there (most scripts, bytes that are not UTF-8) would reach the system as
// another folder, so it is refused before anything is written.
bool SISConfig::foldersUsable()
{
    for (const QString& key : paramKeys_) {
        const BridgeParam* param = findParam(key);
        const QString value = values_.value(key);
        XString held;
        if (param != nullptr && param->namesPath() && !QStringToCp1252(value, held)) {
            emit writeError(QStringLiteral("Folder Error"),
                            QStringLiteral("The folder ") + value +
                                QStringLiteral(" cannot be used: its name must be UTF-8 text of characters that "
                                               "Windows-1252 has."));
            return false;
        }
    }
    return true;
}

bool SISConfig::takeFolder(const QString& folder)
{
    // Made once, before the lock: once the run holds it, nothing outside
    // the locked folder is made, and a run that never holds it makes
    // nothing more.
    if (const int made = platform::MakeFolderPath(QFile::encodeName(folder).toStdString())) {
        emit writeError(QStringLiteral("Folder Error"), QStringLiteral("The folder ") + folder +
                                                            QStringLiteral(" could not be made (") +
                                                            QString::fromStdString(platform::ErrorText(made)) +
                                                            QStringLiteral("); this run did not start."));
        return false;
    }
    const std::string lock = LockPath(folder);
    const std::int64_t deadline = platform::MonotonicMilliseconds() + std::int64_t{RunWaitSeconds()} * 1000;
    bool waiting = false;
    for (;;) {
        const int error = folderLock_->TryLock(lock);
        if (error == 0) {
            return true;
        }
        // Without the lock nothing keeps another run out of the folder, and
        // the folder may be gone or another by now: a run that cannot take
        // it makes and writes nothing, anywhere.
        if (error != platform::kErrorLockHeld) {
            emit writeError(QStringLiteral("Folder Error"), QStringLiteral("The folder ") + folder +
                                                                QStringLiteral(" cannot be locked for the run (") +
                                                                LockProblem(error) +
                                                                QStringLiteral("); this run did not start."));
            return false;
        }
        if (!waiting) {
            emit writeLog(7, QStringLiteral("Another run is writing to ") + folder +
                                 QStringLiteral(", waiting for it to end."), kMethod);
            waiting = true;
        }
        if (const int signal = platform::StopSignal()) {
            emit writeError(QStringLiteral("Folder Busy"),
                            QStringLiteral("Stopped by ") + QLatin1String(platform::StopSignalName(signal)) +
                                QStringLiteral(" while another run was writing to ") + folder +
                                QStringLiteral("; this run did not start."));
            return false;
        }
        if (platform::MonotonicMilliseconds() >= deadline) {
            emit writeError(QStringLiteral("Folder Busy"), QStringLiteral("Another run is still writing to ") +
                                                                folder + QStringLiteral("; this run did not start."));
            return false;
        }
        platform::Sleep(kRetryMilliseconds);
    }
}

bool SISConfig::statusFilesFree(const QString& folder)
{
    // A lock file removed meanwhile is taken again; one that another run
    // took leaves the status files to it.
    if (folderLock_->IsHeld() && folderLock_->Keep() == 0) {
        return true;
    }
    // A refused run makes its folder as any run does, before the lock.
    const bool run = values_.value(Key::Command) == Key::Run;
    if (run && platform::MakeFolderPath(QFile::encodeName(folder).toStdString()) != 0) {
        return false;
    }
    const std::string lock = LockPath(folder);
    platform::LockStep failed = platform::LockStep::kOpen;
    const int error = folderLock_->TryLock(lock, &failed);
    if (error == 0) {
        return true;
    }
    // Where no run can hold the folder, another command's status is its
    // own; a run writes nothing in a folder it does not hold.
    if (NoRunCanHold(error, failed) || TakesNoFiles(lock, error, failed)) {
        return !run;
    }
    emit writeLog(7,
                  QStringLiteral("A run is writing to ") + folder +
                      QStringLiteral(", its status files are left to it."),
                  QStringLiteral("SISConfig::writeStatus"));
    return false;
}
