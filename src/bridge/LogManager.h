#pragma once
// LogManager is the one logger of the process: it writes each message to the
// day's log file of its prefix (Windows-1252 bytes, CR LF) and copies levels 0
// to 7 to standard output as "log" lines. It owns its folder and file objects
// and never throws: a log file that cannot be opened is reported as a level 3
// message and later file lines are dropped.
// The two status-file functions of a run live here too.

#include <memory>

#include <QMap>
#include <QObject>
#include <QString>
#include <QTextStream>

#include "platform/Files.h"
#include "platform/PartialFiles.h"

class QDir;
class QFile;

class LogManager : public QObject {
    Q_OBJECT

public:
    // Bits of outputMask, and the destinations of logTo.
    static constexpr int kConsole = 1;
    static constexpr int kFile = 2;

    // Sets the log folder (and opens the day's file) when folder is not
    // empty. instance() holds the process-wide manager; tests make their own.
    LogManager(const QString& name, const QString& prefix, const QString& folder);
    ~LogManager() override;

    // The process-wide manager, created on the first call and never deleted.
    // Later calls replace name and prefix when the new ones are not empty and
    // apply a non-empty folder. Every call writes the header block.
    static LogManager* instance(const QString& name, const QString& prefix, const QString& folder,
                                const QString& title, const QString& version,
                                const QString& builtOn);

    // Makes folder (with its ancestors) the log folder and opens the day's
    // file in it; an empty folder changes nothing.
    void setLogFolder(const QString& folder);
    // Opens prefix-yyyy-MM-dd.log in the log folder (appending when it exists)
    // and prunes the older logs of the prefix; false when it is not open.
    bool setupLogFile();
    // Copies the day's log file into folder unless an entry of any kind
    // (the log itself, an earlier copy, a link) stands at its name there;
    // the copy appears whole or not at all. False when nothing was copied.
    bool copyLogFile(const QString& folder) const;
    // The system's reason why the last setupLogFile could not open the file
    // ("Permission denied"); empty when it opened or was never tried.
    QString openFailure() const;
    // Writes one message to one destination, ignoring outputMask: the console
    // takes levels 0 to 7, the file 0 to 9; anything else writes nothing.
    // Control characters of the message and method become blanks (OneLine).
    void logTo(int logLevel, int destination, const QString& message, const QString& method);
    // The header block of the log file, when the file is open, then the
    // console line "<title> started." when title is not empty.
    void writeHeader(const QString& title, const QString& version, const QString& builtOn);
    static QString osName();

    // Status files of a run, in folder or, when folder is empty, in the
    // documents folder's "Brantwell Software/Logs". writeStatusFile replaces
    // the file whole (platform::PublishPartial) with text + CR LF and returns
    // false when it cannot, with the system's reason in failure when given;
    // removeStatusFile returns whether a file was removed.
    static bool writeStatusFile(const QString& folder, const QString& name, const QString& text,
                                QString* failure = nullptr);
    static bool removeStatusFile(const QString& folder, const QString& name);
    // A status file written ahead, while the disk has room, into a reserve
    // (platform::ReservedFile); the reserve's Publish names it later, which
    // needs no room. False when it cannot be reserved.
    static bool reserveStatusFile(const QString& folder, const QString& name, const QString& text,
                                  platform::ReservedFile& reserve);

    int outputMask = -1;
    QString name;
    QString prefix;
    std::unique_ptr<QDir> logDir;     // null until a folder is set
    std::unique_ptr<QFile> logFile;   // names the day's file; empty until set up
    QMap<int, QString> levelNames;

public Q_SLOTS:
    // Writes to every destination whose bit is set in outputMask, console
    // first. Never throws.
    void log(int logLevel, QString message, QString method);

private:
    void writeFileLine(int logLevel, const QString& message, const QString& method);
    void writeConsoleLine(int logLevel, const QString& message, const QString& method);
    // Appends text to the open log file as Windows-1252, unbuffered.
    void writeFileText(const QString& text);
    bool fileReady() const;
    void pruneLogs();

    QTextStream console_;
    // The day's file, open for appending; never a link or a FIFO.
    platform::FileDescriptor logFd_;
    int openError_ = 0;     // errno of the last failed open, 0 otherwise
    int folderError_ = 0;   // errno of making the log folder, 0 when it is there
};
