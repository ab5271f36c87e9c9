#pragma once
// TaskBase is the root of the job object: the part the framework sees. It
// prepares the output folder, reads the date of the last update, announces
// the progress total and runs the job's Run under a guard. What a run
// changes for the host waits in publication_ until the job publishes it; a
// run that fails leaves the folder's files as they were. It also gives
// every layer of the job its logging vocabulary and holds the run-wide
// state the writer and the engine share. The framework creates the job once
// and never deletes it; signals are delivered directly (one thread).

#include <QMap>
#include <QObject>
#include <QString>

#include "utility/XDateTime.h"
#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XVector.h"
#include "writer/ImportPublication.h"

class XTextFile;

using ValuesMap = QMap<QString, QString>;

class TaskBase : public QObject {
    Q_OBJECT

public:
    TaskBase();
    ~TaskBase() override;

    virtual int CalculateProgress(int extractMask);
    // The job's whole run. False when the output folder cannot be made or
    // Run fails or throws; what it did not publish is then abandoned, and a
    // disk that had no room for its files is said to need room for a
    // second copy of the set. A stop that comes after Run
    // succeeded stops nothing. An exception from the preparation steps
    // passes to the caller.
    virtual bool Execute(ValuesMap values, int extractMask);
    // The job's work; the default does nothing and fails.
    virtual bool Run(ValuesMap values, int extractMask);
    virtual bool LoadList();
    virtual TaskBase* Create();

    // Why the last Execute failed, for the host's status file (which makes
    // it one line); empty after a success.
    const QString& FailureReason() const { return failureReason_; }

    int CalculateProgressSize(int extractMask, int setup, int lut, int import, int daily, int period,
                              XFileSpec folder);
    bool NotSetUp(const char* method);
    // Makes the output folder, completes a publication a run ended in the
    // middle of, and removes the partial files a run ended before
    // completing them left there. A journal that cannot be read is set
    // aside with a warning. False, reported, when the folder cannot be
    // made, its name cannot be held in Windows-1252 or the publication
    // cannot be completed.
    bool SetTDEFolder(const QString& path);

    // Level 5 also advances the host's progress bar; level 6 also shows a
    // progress warning.
    void Log(int level, const XString& message, const XString& method);
    [[noreturn]] void LogAndThrow(int level, const XString& message, const XString& method);
    void PutJobText(const XString& text);
    // Logs the message at the level and keeps it, followed by the reason
    // when one is given, as the run's failure reason; for a Run that is about
    // to answer false.
    void LogFailure(int level, const XString& message, const XString& method, const XString& reason = XString());
    XString StampNow();
    // The output folder's stored update date and time and overlap: none
    // while a reset, which starts from no stored settings, has not
    // published its own.
    XDate StoredUpdateDate() const;
    XDateTime StoredUpdateDateTime() const;
    XString StoredOverlapInDays() const;
    // The run sent attendance: its update date-time becomes now, which the
    // settings keep. A run that sends none keeps the stored ones.
    void StampUpdate();

signals:
    void writeLog(int loglevel, const QString& message, const QString& method);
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
    // The output folder stays this run's: a lock file someone removed is
    // made and locked again at its name (platform::KeepFolderLocks). Where
    // another run took the folder meanwhile, or the lock cannot be taken
    // again, the process ends here with an error line and exit code 1,
    // writing nothing more anywhere: the folder's files are no longer this
    // run's. The run keeps it as it starts, before each step, before it
    // publishes and before it abandons what it wrote.
    void KeepTheFolder();

    XDateTime stamp_;
    int setupTotal_ = 0;
    int lutTotal_ = 0;
    int importTotal_ = 0;
    int periodAttTotal_ = 0;
    int dailyAttTotal_ = 0;
    int progressSize_ = 0;
    // The values of the running command; valid only while Execute runs.
    const ValuesMap* settings_ = nullptr;
    XFileSpec tdeFolder_;
    // The import set, the attendance marks and a reset of the running
    // Execute, published together at the end of a successful run (the set
    // is open only while Execute runs).
    ImportPublication publication_;
    // The open update file while an update is written; owned by the caller.
    XTextFile* updateFile_ = nullptr;
    XDate inactiveDate_;
    // The stored update date and date-time until the run stamps them.
    XDate updateDate_;
    XDateTime updateDateTime_;
    bool updateStamped_ = false;
    // SchoolConfigItem records, sorted by element name; owned here.
    XVector configItems_;
    XString sisName_;
    XString schoolNumber_;
    XString district_;
    XString schoolYear_;
    QString failureReason_;
};
