#pragma once
// SISConfig is the framework base of the bridge object: the parameter model
// and requirement checks, the six commands and their canned "validate"
// answers, the status files and the wiring of the bridge's and the job's
// signals to the protocol writer and the log manager. processCommandLine
// takes one command line to an exit code; no exception leaves it.
//
// The bridge owns its parameter records, and the job object it creates, which
// lives as long as the bridge: the whole process. A job given to it is
// borrowed.

#include <functional>
#include <memory>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "bridge/BridgeParam.h"

class LogManager;
class QDomElement;
class TaskBase;

namespace platform {
class FolderLock;
class ReservedFile;
}

class SISConfig : public QObject {
    Q_OBJECT

public:
    // With no job given, createTask makes the extraction engine; tests pass
    // a double.
    explicit SISConfig(TaskBase* job = nullptr);
    ~SISConfig() override;

    int processCommandLine(int argc, char** argv);

    // The parameter model.
    BridgeParam* addParam(const QString& group, const QString& key, const QString& name,
                          const QString& type, const QString& help);
    BridgeParam* setParam(const QString& group, const QString& key, const QString& name,
                          const QString& type, const QString& help);
    void addRequirement(const QString& name, const QStringList& keys);
    void addGroupRequirement(const QString& name, const QString& group);
    int checkRequirements(const QString& name);
    int checkParamValue(const QString& key);
    int checkDependencies(const QStringList& keys);
    BridgeParam* findParam(const QString& key) const;
    BridgeParam* findParamEncoded(const QString& key) const;
    QList<BridgeParam*>* groupParams(const QString& group);
    bool& switchValueRef(int index);

    // The commands.
    int commandHelp();
    int commandVersion();
    int commandParams(QString& message);
    int paramReturn(BridgeParam* param, QString& message);
    int commandTest(QString group, QString& message);
    int commandRun(int extractMask);
    void LogHeader(const QString& caller);

    int writeStatus(int result, const QString& folder, const QString& message);
    void bridgeProblem(const QString& message);
    int methodNotDefined(const QString& key);
    void setLogMode(LogManager* manager, const QString& mode);

    static void qMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text);

    const QMap<QString, QString>& values() const { return values_; }
    // The log manager the bridge was wired to.
    static LogManager* logManager();

protected:
    TaskBase* createTask();
    void initFramework();
    void addFrameworkParams();

    virtual int testGroup(QString group, QString& message) = 0;
    virtual int commandDefaults();
    virtual int validateTest(int variant, QString group, QString& message);
    virtual int validateVersion(int variant);
    virtual int validateHelp(int variant);
    virtual int validateParams(int variant, QString& message);
    virtual int validateDefaults(int variant);
    virtual int validateRun(int variant, int extractMask);
    virtual int loadList(QString key);
    virtual int unhandledParam(QString key);
    virtual int loadDistrictList(QString key);
    virtual int loadSchoolList(QString key);
    virtual int loadYearList(QString key);
    virtual int loadFileTypes(BridgeParam* param);
    virtual int loadDateRange(BridgeParam* param);
    virtual void readSchoolConf(const QDomElement& school) = 0;

signals:
    void writeLog(int logLevel, const QString& message, const QString& method);
    void writeVersion(const QString& alias, const QString& version, const QString& minversion,
                      const QString& vname, const QString& guide);
    void writeParams(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help);
    void writeHiddenParam(const QString& paramkey, const QString& paramvalue);
    void writeList(const QString& type, const QString& paramkey, const QString& displaykey,
                   const QString& displayname);
    void writeFile(const QString& paramkey, const QString& extension);
    void writeDate(const QString& paramkey, const QString& startdate, const QString& enddate);
    void writeTest(const QString& success, const QString& group, const QString& message);
    void writeProgress(const QString& progress_type, int progress_total = -1);
    void writeProgressIncrement(const QString& progress_message = QString());
    void writeProgressWarning(const QString& progress_message = QString());
    void writeSetting(const QString& setting_type, int setting_total = -1);
    void writeSettingIncrement(const QString& setting_type, const QString& group, const QString& key,
                               const QString& value);
    void writeWarning(const QString& key, const QString& message);
    void writeMissing(const QString& paramkey, const QString& message);
    void writeError(const QString& key, const QString& message);
    void clearMessages();

protected:
    // The job: created by createTask and then owned here, or borrowed.
    TaskBase* task_;
    std::unique_ptr<TaskBase> ownedTask_;
    QString bridgeTitle_;
    QString bridgeType_;
    QString bridgeShortName_;
    QString oldShortName_;
    QString bridgeVersion_;
    QString bridgeFrameworkVersion_;
    QString bridgeMinVersion_;
    QString bridgeAlias_;
    QString bridgeUserGuideFileName_;
    QString bridgeCopyright_;
    QString bridgeBuildDate_;
    QString logMode_;
    QStringList switchKeys_;
    QStringList paramKeys_;
    QMap<QString, QString> values_;
    QMap<QString, bool> switches_;
    QMap<QString, QList<BridgeParam*>*> groups_;
    QMap<QString, BridgeParam*> params_;
    QMap<QString, QList<QStringList>> requirements_;
    QMap<QString, QStringList> groupRequirements_;
    // Held from a run's start to the process end; for other commands only
    // while they write the status files.
    std::unique_ptr<platform::FolderLock> folderLock_;
    // finished.tmp of a run, written when the run starts and named when it
    // ends beside its final status line, so that a full disk by then cannot
    // keep it from the host.
    std::unique_ptr<platform::ReservedFile> finishedReserve_;
    // Why the command line was refused: the parser's complaint, or the
    // first missing or blank value.
    QString optionRefusal_;

private:
    void connectSignals(QObject* source);
    void logArguments(int argc, char** argv);
    QStringList passwordKeys() const;
    QString usageText(const QString& appName) const;
    void applyFixUps();
    static QString normalFolder(const QString& value);
    // False, with an error line, when a folder value names what the program
    // cannot reach as given.
    bool foldersUsable();
    // Makes the output folder and takes its lock for a run, waiting
    // (bounded) while another run holds it; false, with an error line, when
    // the folder cannot be made, the run gives up, is stopped first or
    // cannot take the lock: it then makes and writes nothing more.
    bool takeFolder(const QString& folder);
    // True when this command holds the folder now, its lock file taken
    // again if someone removed it (a refused run makes its folder first and
    // takes the lock), or, for a command other than run, when no run can
    // hold it or it takes no files: the status files are then this
    // command's to write. A run writes them only in a folder it holds; a
    // lock this process alone cannot take, or another run took, leaves them
    // to whichever run may hold the folder.
    bool statusFilesFree(const QString& folder);
    // False, with the message, when an encoded password is malformed.
    bool encodedPasswordsValid(QString& refusal) const;
    int computeExtractMask() const;
    // A run refused for its command line still ends the way the host reads
    // a run's end: "Failed" with the refusal and finished.tmp, when the path
    // names a usable folder that no other run holds. Returns result.
    int refuseRun(int result);
    int dispatch(const QString& command, bool validateMode, int variant, int extractMask,
                 QString& message);
    // False when the running status could not be written (reported).
    bool prepareRun();
    bool writeStatusFile(const QString& folder, const QString& name, const QString& text);
    void emitStartEnd();
    void cannedCommonVariant(int variant);
    // Runs a loader, a group test or a command; what it throws becomes a
    // "Bridge Problem" error line, its text the message, and the result 1.
    int runGuarded(const std::function<int()>& call, QString& message);
    int validateParamReturn(int variant, BridgeParam* param, QString& message);
};
