/*
 * Carries one extraction run from its settings to its result, reporting through Qt signals as it
 * goes. Execute makes sure of the folder lock, prepares the folder, reads the stored dates, sizes
 * the progress display and then calls Run, which here only returns false. Exceptions out of Run
 * end up as text in failureReason_, and the publication is abandoned before Execute returns that
 * result. The order matters: SetTDEFolder must succeed before the publication is opened or the
 * stored settings are read, since both depend on the folder it sets.
 */
#include "writer/TaskBase.h"

#include <cerrno>
#include <exception>

#include <QDir>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/PartialFiles.h"
#include "platform/StopSignals.h"
#include "utility/StopRequest.h"
#include "utility/XException.h"
#include "writer/QStringToXString.h"
#include "writer/SchoolConfig.h"

namespace {

// The host's logs know this text; keep the spelling.
const char kUnknownFailure[] = "Execute failed for an unkown reason, please consult Brantwell support.";

QString ToQ(const XString& text)
{
    return QString::fromLatin1(text.CStr(), text.Length());
}

}  // namespace

TaskBase::TaskBase() : publication_(*this), configItems_(5, CompareSchoolConfigItems) {}

TaskBase::~TaskBase()
{
    DeleteSchoolConfigItems(&configItems_);
}

// Needs tdeFolder_ set and, for the attendance part, settings_ pointing at the run's values;
// Execute sees to both first.
int TaskBase::CalculateProgress(int extractMask)
{
    return CalculateProgressSize(extractMask, setupTotal_, lutTotal_, importTotal_, dailyAttTotal_, periodAttTotal_,
                                 tdeFolder_);
}

bool TaskBase::Execute(ValuesMap values, int extractMask)
{
    Log(5, "Starting Execution...", "");
    // Comes before anything in the folder is touched; it does not return when the lock is lost.
    KeepTheFolder();
    // Points at the by-value parameter, so it is valid only during this call and goes back to null
    // at both returns.
    settings_ = &values;
    if (!SetTDEFolder(values.value(QStringLiteral("path")))) {
        settings_ = nullptr;
        return false;
    }
    publication_.Open();
    const QString folder = QString::fromStdString(platform::Utf8FromCp1252(tdeFolder_.path));
    emit writeLog(7, QStringLiteral("TDE Folder is: ") + folder, QString());
    updateDate_ = StoredUpdateDate();
    updateDateTime_ = StoredUpdateDateTime();
    // StampUpdate turns this on. SaveSchoolConfig then stores the dates one day back: a run
    // stamped on the 10th is saved as the 9th, while an unstamped one keeps the 10th.
    updateStamped_ = false;
    emit writeLog(7, QStringLiteral("Update Date is: ") + ToQ(updateDate_.Format("MMM DD YYYY")), QString());
    progressSize_ = CalculateProgress(extractMask);
    emit writeProgress(QStringLiteral("start_progress"), progressSize_);

    bool result = false;
    failureReason_.clear();
    try {
        // A plain false is a failure too; failureReason_ then holds what LogFailure left during
        // the run, or stays empty.
        result = Run(values, extractMask);
        if (!result) {
            Log(5, "Bridge execution failed, consult logs for more information.", "");
        }
    } catch (const XException& e) {
        failureReason_ = QString::fromLatin1(e.what());
        const auto* write = dynamic_cast<const XWriteError*>(&e);
        // Only a full disk or an exhausted quota gets the hint about room; other write errors keep
        // their own text.
        if (write != nullptr && (write->Code() == ENOSPC || write->Code() == EDQUOT)) {
            // The new set is written beside the one it replaces.
            failureReason_ += QStringLiteral(". A run needs room for a second copy of the import set.");
        }
        emit writeLog(3, failureReason_, QString());
    } catch (const std::exception& e) {
        // Such as a failed allocation: its own text says which.
        failureReason_ = QLatin1String(kUnknownFailure) + QLatin1Char(' ') + QString::fromLatin1(e.what());
        emit writeLog(3, failureReason_, QString());
    } catch (...) {
        failureReason_ = QLatin1String(kUnknownFailure);
        emit writeLog(3, failureReason_, QString());
    }
    // A run that failed after a stop failed because of it, whatever the
    // step it was in made of the stop. One that succeeded published its
    // files before the stop could undo anything: it stopped nothing.
    if (!result && StopRequested()) {
        // Replaces whatever reason was set above; one that came from an exception is already in
        // the log.
        failureReason_ = ToQ(StopReason());
        emit writeLog(3, failureReason_, QString());
    }
    if (result) {
        // LogFailure may have left a reason for a step that did not fail the run as a whole.
        failureReason_.clear();
    } else {
        // What the run abandons must still lie in its own folder.
        KeepTheFolder();
    }
    // Reached after success as well, so Run must have finished publishing before it returns true.
    publication_.Abandon();
    settings_ = nullptr;
    return result;
}

bool TaskBase::Run(ValuesMap, int)
{
    return false;
}

bool TaskBase::LoadList()
{
    return NotSetUp("TaskBase::LoadList");
}

TaskBase* TaskBase::Create()
{
    return new TaskBase();
}

// A folder being reset counts as one without history: this and the two getters below then return
// empty values and leave the stored file unread.
XDate TaskBase::StoredUpdateDate() const
{
    return publication_.IsResetting() ? XDate() : GetSchoolConfigUpdateDate(tdeFolder_);
}

XDateTime TaskBase::StoredUpdateDateTime() const
{
    return publication_.IsResetting() ? XDateTime() : GetSchoolConfigUpdateDateTime(tdeFolder_);
}

XString TaskBase::StoredOverlapInDays() const
{
    return publication_.IsResetting() ? XString() : GetSchoolConfigOverlapInDays(tdeFolder_);
}

// Both values come from one reading of the clock, so the date and the time cannot fall on
// different sides of midnight.
void TaskBase::StampUpdate()
{
    updateDateTime_ = XDateTime::Now();
    updateDate_ = updateDateTime_.date;
    updateStamped_ = true;
}

bool TaskBase::NotSetUp(const char* method)
{
    emit writeLog(3, QStringLiteral("Not set up yet."), QString::fromLatin1(method));
    return false;
}

// Example: setup 10, lut 5, import 20, daily 3, period 2, mask 3, both filters on, last update 20
// days ago. The base is 10 + 5 + 2 = 17, import makes it 37, units are 20 / 6 = 3, so daily adds
// 10 and period 7: 54 in all.
int TaskBase::CalculateProgressSize(int extractMask, int setup, int lut, int import, int daily, int period,
                                    XFileSpec folder)
{
    const QString method = QStringLiteral("TaskBase::CalculateProgressSize");
    const struct {
        int weight;
        const char* text;
    } kWeights[] = {
        {setup, "Calculating Progress Size: Setup total is 0 or less"},
        {lut, "Calculating Progress Size: LUT total is 0 or less"},
        {import, "Calculating Progress Size: Import total is 0 or less"},
        {daily, "Calculating Progress Size: Daily Att total is 0 or less"},
        {period, "Calculating Progress Size: Period Att total is 0 or less"},
    };
    // Only logs. Setup, lut and import are still added as they are, while a daily or period weight
    // below 1 is left out further down.
    for (const auto& w : kWeights) {
        if (w.weight < 1) {
            emit writeLog(7, QString::fromLatin1(w.text), method);
        }
    }
    int size = setup + lut + 2;
    if (extractMask & 1) {
        size += import;
    }
    if ((extractMask & 2) == 0) {
        return size;
    }
    XDate saved = GetSchoolConfigUpdateDate(folder);
    const XDate today = XDateTime::Now().date;
    if (saved.IsNull()) {
        int year = 0;
        int month = 0;
        int day = 0;
        today.ToYMD(year, month, day);
        // Without a stored date the count starts at the latest 3 September: in March that is last
        // year's. On 1 or 2 September it lies ahead of today, and units stays 1.
        saved = XDate::FromYMD(month < 9 ? year - 1 : year, 9, 3);
    }
    int units = 1;
    if (!saved.IsNull() && !today.IsNull() && saved < today) {
        units = (today.DayNumber() - saved.DayNumber()) / 6;
    }
    // Integer division gives 0 for a gap under six days; attendance still counts as one unit.
    if (units < 1) {
        units = 1;
    }
    // The match is exact: a missing key, "True" or null settings_ all count as off.
    const auto isTrue = [this](const char* key) {
        return settings_ && settings_->value(QString::fromLatin1(key)) == QStringLiteral("true");
    };
    const int dailyPart = isTrue("filterdaily") && daily > 0 ? units * daily + 1 : 0;
    const int periodPart = isTrue("filterperiod") && period > 0 ? units * period + 1 : 0;
    return size + dailyPart + periodPart;
}

bool TaskBase::SetTDEFolder(const QString& path)
{
    const QString method = QStringLiteral("TaskBase::SetTDEFolder");
    // A relative path is resolved against the working directory, which an empty path also stands
    // for.
    QDir folder(path);
    const QString absolute = folder.absolutePath();
    XString folderPath;
    // A name the code page cannot hold would reach the system as another
    // folder.
    if (!QStringToCp1252(absolute, folderPath)) {
        const QString text = QStringLiteral("The tde folder's name cannot be used: ") + absolute;
        emit writeLog(3, text, method);
        emit writeError(QStringLiteral("file"), text);
        return false;
    }
    // The folder is made from the converted name, the same one the later steps use, not from the
    // Qt string.
    if (const int error = platform::MakeFolderPath(platform::Utf8FromCp1252(folderPath.CStr()))) {
        const QString text = QStringLiteral("Could not create tde folder: ") + absolute + QStringLiteral(" (") +
                             QString::fromStdString(platform::ErrorText(error)) + QLatin1Char(')');
        emit writeLog(3, text, method);
        emit writeError(QStringLiteral("file"), text);
        return false;
    }
    // absolutePath ends in a slash only for the root, so this adds one elsewhere without doubling
    // it there.
    if (folderPath.Length() == 0 || folderPath.CStr()[folderPath.Length() - 1] != '/') {
        folderPath += "/";
    }
    tdeFolder_.SetPath(folderPath.CStr());
    publication_.SetFolder(tdeFolder_);
    // A run that ended while it published its files leaves them half named:
    // its journal says which are still to take their names.
    try {
        // A nonzero result means an unreadable journal and only warns; an exception means the
        // folder cannot be used and ends the run.
        if (const int unreadable = ImportPublication::Resume(tdeFolder_)) {
            const XFileSpec journal = ImportPublication::Journal(tdeFolder_);
            const QString text = QStringLiteral("The publication journal ") + ToQ(journal.path) +
                                 QStringLiteral(" could not be read (") +
                                 QString::fromStdString(platform::ErrorText(unreadable)) +
                                 QStringLiteral("); it was set aside as ") + ToQ(journal.path) +
                                 QString::fromLatin1(platform::kUnreadableJournalSuffix) +
                                 QStringLiteral("; the run goes on, and its own files replace those it names.");
            emit writeLog(4, text, method);
            emit writeWarning(QStringLiteral("file"), text);
        }
    } catch (const XException& e) {
        const QString text = QString::fromLatin1(e.what());
        emit writeLog(3, text, method);
        emit writeError(QStringLiteral("file"), text);
        // Execute returns on false before it clears failureReason_, so this text survives for the
        // caller.
        failureReason_ = text;
        return false;
    }
    // Files a run ended before completing them; only one run at a time
    // works in the folder, so none of them is still being written. One left
    // in place does no harm: its file's next replacement starts it afresh.
    const int error = platform::RemovePartialFiles(platform::Utf8FromCp1252(tdeFolder_.path));
    // The cleanup follows Resume, so that files the journal still has to name are dealt with
    // first. A failure here is only logged.
    if (error != 0) {
        emit writeLog(4, QStringLiteral("Partial files left in ") + absolute + QStringLiteral(": ") +
                             QString::fromStdString(platform::ErrorText(error)),
                      method);
    }
    return true;
}

// Returns only while the locks hold. Execute calls it before the folder is used and again before a
// failed run abandons its files.
void TaskBase::KeepTheFolder()
{
    std::string folder;
    const int error = platform::KeepFolderLocks(folder);
    if (error == 0) {
        return;
    }
    const QString path = QString::fromStdString(folder);
    if (error == platform::kErrorLockHeld) {
        emit writeError(QStringLiteral("Folder Busy"),
                        QStringLiteral("Another run took the folder ") + path +
                            QStringLiteral(" after its lock file was removed; this run ends here and leaves the "
                                           "folder to it."));
    } else {
        emit writeError(QStringLiteral("Folder Error"),
                        QStringLiteral("The folder ") + path +
                            QStringLiteral(" cannot be locked for the run again after its lock file was removed (") +
                            QString::fromStdString(platform::ErrorText(error)) +
                            QStringLiteral("); this run ends here."));
    }
    // Returning instead would let Execute go on to work in, or abandon files in, a folder that may
    // now belong to another run.
    platform::EndProcessNow(1);
}

// The level also picks the channel: 5 advances the progress display and 6 shows a warning there,
// and both still reach the log.
void TaskBase::Log(int level, const XString& message, const XString& method)
{
    const QString text = ToQ(message);
    if (level == 5) {
        emit writeProgressIncrement(text);
    } else if (level == 6) {
        emit writeProgressWarning(text);
    }
    emit writeLog(level, text, ToQ(method));
}

// Throws a plain XException with code 0, so Execute adds no hint about disk room. If it gets that
// far, the text is logged a second time at level 3.
void TaskBase::LogAndThrow(int level, const XString& message, const XString& method)
{
    Log(level, message, method);
    throw XException(message.CStr(), 0);
}

// Does not throw, so the caller must still return its own failure. The reason goes only into
// failureReason_, after the message and a space, not into the log.
void TaskBase::LogFailure(int level, const XString& message, const XString& method, const XString& reason)
{
    Log(level, message, method);
    failureReason_ = ToQ(message);
    if (reason.Length() != 0) {
        failureReason_ += QLatin1Char(' ') + ToQ(reason);
    }
}

// Logs at 7 while still advancing the progress display, which Log would do only at level 5.
void TaskBase::PutJobText(const XString& text)
{
    emit writeProgressIncrement(ToQ(text));
    emit writeLog(7, ToQ(text), QStringLiteral("TaskBase::PutJobText"));
}

// Keeps the moment in stamp_ and ends the text with a space, so that a message can follow
// directly.
XString TaskBase::StampNow()
{
    stamp_ = XDateTime::Now();
    XString text = stamp_.Format("dd/mm/yyyy|hh:nn:ss");
    text += " ";
    return text;
}
