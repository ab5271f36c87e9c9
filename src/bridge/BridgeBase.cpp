/*
 * Declares the extractor's identity and parameters once, in the constructor, then answers the
 * framework's tests and pick-list requests by handing the stored values to the extraction engine.
 * The tests and lists read values_ anew on each call, so a value changed between two requests
 * counts in the next. Outcomes go out twice, as emitted signals and as a return of 0 for success
 * or 1 for failure, and the two have to agree. createTask belongs to SISConfig but is defined
 * here, where the concrete engine type is known; engine() relies on task_ holding that type.
 */
#include "bridge/BridgeBase.h"

#include "bridge/BridgeVocabulary.h"
#include "dataaccess/SISPickList.h"
#include "engine/ExpEngine.h"
#include "utility/LUTEntry.h"
#include "utility/XVector.h"
#include "writer/QStringToXString.h"

TaskBase* SISConfig::createTask()
{
    // ownedTask_ keeps the engine alive and task_ is the plain pointer used for calls, so the two
    // change together. A second call releases the earlier engine, and a pointer to it kept
    // elsewhere no longer holds.
    ownedTask_ = std::make_unique<ExpEngine>();
    task_ = ownedTask_.get();
    return task_;
}

namespace {

// The system's answer followed by why, when the engine knows.
QString WithReason(const QString& answer, const XString& reason)
{
    // With no reason known the answer stays as it is, without a trailing space. Otherwise
    // "Connection Failed." and a reason "Bad login" give "Connection Failed. Bad login".
    if (reason.Length() == 0) {
        return answer;
    }
    return answer + QLatin1Char(' ') + QString::fromLatin1(reason.CStr(), reason.Length());
}

}  // namespace

BridgeBase::BridgeBase(ExpEngine* job) : SISConfig(job)
{
    bridgeTitle_ = QStringLiteral("Brantwell Data Extractor for Korvadel");
    bridgeShortName_ = QStringLiteral("Korvadel");
    oldShortName_ = QStringLiteral("Korvadel");
    bridgeVersion_ = QStringLiteral("1.1.2.2");
    bridgeMinVersion_ = QStringLiteral("1.0.8.6");
    bridgeAlias_ = QStringLiteral("korvadel-de");
    bridgeUserGuideFileName_ = QStringLiteral("KorvadelGuide.pdf");
    bridgeCopyright_ = QStringLiteral("2010");
    // Called from this body, its virtual calls reach BridgeBase's overrides; made from a base
    // class constructor, they would not.
    initFramework();

    addConnectionParam(QStringLiteral("dsnheader"), QStringLiteral("Data Source Name and Login Information"),
                       ParamType::Header, QString());
    addConnectionParam(QStringLiteral("dsnlabel"),
                       QStringLiteral("Please enter the Data Source Name of the ODBC Data Source that you set up "
                                      "to connect to the Korvadel Database"),
                       ParamType::Label, QString());
    addConnectionParam(Key::Dsn, QStringLiteral("ODBC DSN"), ParamType::Edit,
                       QStringLiteral("Name of DSN from existing Data Source"));
    addConnectionParam(Key::User, QStringLiteral("Username"), ParamType::Edit,
                       QStringLiteral("Username corresponding to ODBC DSN"));
    // Declared as "pwdencode", while the tests and lists below read "pwd": BridgeParam::decodedKey
    // leads from the first key to the second.
    addConnectionParam(Key::PwdEncode, QStringLiteral("Password"), ParamType::Password,
                       QStringLiteral("Password  corresponding to ODBC DSN"));
    addConnectionParam(Key::Prefix, QStringLiteral("Prefix"), ParamType::Edit,
                       QStringLiteral("Database Prefix (optional)"));
    addSchoolParam(QStringLiteral("schoolheader"), QStringLiteral("School Information"), ParamType::Header,
                   QString());
    addSchoolParam(QStringLiteral("schoollabel"), QStringLiteral("Please select the Building number for this school:"),
                   ParamType::Label, QString());
    addSchoolParam(Key::School, QStringLiteral("Building"), ParamType::SchoolList,
                   QStringLiteral("Choose the Building number for your school"));
    addSchoolParam(Key::FilterDaily, QStringLiteral("Att (Daily)"), ParamType::Flag,
                   QStringLiteral("Leave checked to include daily attendance."));
    addSchoolParam(Key::FilterPeriod, QStringLiteral("Att (Period)"), ParamType::Flag,
                   QStringLiteral("Leave checked to include period attendance."));

    addRequirement(Key::School, {Key::School});
    // The school test signs in with the connection values as well as the school number, so this
    // group asks for the connection group too.
    addGroupRequirement(Key::School, Key::Connection);
    // The two sets differ only in the password's key, plain or encoded. The prefix is in neither,
    // since it may be left empty.
    addRequirement(Key::Connection, {Key::Dsn, Key::User, Key::Pwd});
    addRequirement(Key::Connection, {Key::Dsn, Key::User, Key::PwdEncode});
}

BridgeBase::~BridgeBase() = default;

ExpEngine* BridgeBase::engine() const
{
    // The cast is unchecked: whatever sets task_ must store an ExpEngine, as createTask does.
    // Another TaskBase here would be undefined behavior.
    return static_cast<ExpEngine*>(task_);
}

void BridgeBase::addConnectionParam(const QString& key, const QString& name, const QString& type,
                                    const QString& help)
{
    addParam(Key::Connection, key, name, type, help);
}

void BridgeBase::addSchoolParam(const QString& key, const QString& name, const QString& type, const QString& help)
{
    addParam(Key::School, key, name, type, help);
}

// Runs the engine's check for one group and reports it three ways: in message, as a signal and as
// the return value. A group that is neither "connection" nor "school" emits an error instead of a
// test result, and also returns 1.
int BridgeBase::testGroup(QString group, QString& message)
{
    emit writeProgressIncrement(QStringLiteral("Begin test..."));
    const XString dsn = QStringToXString(values_.value(Key::Dsn));
    const XString user = QStringToXString(values_.value(Key::User));
    const XString password = QStringToXString(values_.value(Key::Pwd));
    const XString prefix = QStringToXString(values_.value(Key::Prefix));
    if (group == Key::Connection) {
        // The empty fourth argument stands where ValidateSchoolNumber below takes the school: this
        // test needs no school chosen.
        if (engine()->ValidateConnection(dsn, user, password, XString(), prefix)) {
            message = QStringLiteral("Connection Successful.");
            emit writeTest(MessageTag::Success, group, message);
            return 0;
        }
        // The reason is fetched after the failed call and before any other engine call, so it
        // belongs to this failure.
        message = WithReason(QStringLiteral("Connection Failed."), engine()->ValidationFailure());
        emit writeTest(MessageTag::Fail, group, message);
        return 1;
    }
    if (group == Key::School) {
        const XString school = QStringToXString(values_.value(Key::School));
        if (engine()->ValidateSchoolNumber(dsn, user, password, school, prefix)) {
            message = QStringLiteral("School Validated.");
            emit writeTest(MessageTag::Success, group, message);
            return 0;
        }
        message = WithReason(QStringLiteral("School Not Valid."), engine()->ValidationFailure());
        emit writeTest(MessageTag::Fail, group, message);
        return 1;
    }
    message = QStringLiteral(
        "Group is undefined, there is a probelm with the bridge, please report this problem to Brantwell.");
    emit writeError(QStringLiteral("Group Undefined"), message);
    return 1;
}

// Has no work of its own: the end tag follows the start tag at once, so the progress it opens is
// also closed.
int BridgeBase::commandDefaults()
{
    emit writeProgress(MessageTag::StartProgress, 0);
    emit writeProgress(MessageTag::EndProgress);
    return 0;
}

// Emits no entry and still returns 0, so a request for districts ends as an empty list and not as
// a failure.
int BridgeBase::loadDistrictList(QString)
{
    return 0;
}

namespace {

QString FromX(const XString& text)
{
    // Takes each byte as one Latin-1 character. The length is passed along, so the text is not cut
    // at a zero byte.
    return QString::fromLatin1(text.CStr(), text.Length());
}

// Owns the records of one pick list for the length of a call.
class PickList {
public:
    // The deleter must suit the record type that Get is later called with; both deleters take a
    // plain XVector, so the compiler cannot catch a wrong pair.
    PickList(XComparator comparator, void (*deleteAll)(XVector*)) : list(5, comparator), deleteAll_(deleteAll) {}
    // Runs on every way out of the caller, also after a load that failed halfway. The list itself
    // is still alive here, as members go after this body. Copying is off because two copies would
    // delete the same records.
    ~PickList() { deleteAll_(&list); }
    PickList(const PickList&) = delete;
    PickList& operator=(const PickList&) = delete;

    XVector list;

private:
    void (*deleteAll_)(XVector*);
};

}  // namespace

// Emits one entry for each school, in the list's order, under the parameter key it was given.
// Nothing is emitted until the whole load has succeeded, so a failure gives the warning alone and
// no partial list.
int BridgeBase::loadSchoolList(QString key)
{
    const XString dsn = QStringToXString(values_.value(Key::Dsn));
    const XString user = QStringToXString(values_.value(Key::User));
    const XString password = QStringToXString(values_.value(Key::Pwd));
    const XString prefix = QStringToXString(values_.value(Key::Prefix));
    PickList schools(CompareByText, DeleteSchoolListEntries);
    // The connection is checked first, and a failed check skips the load. Both failures end in the
    // same warning below.
    if (engine()->ValidateConnection(dsn, user, password, XString(), prefix)
        && engine()->LoadSchoolList(&schools.list, dsn, user, password, XString(), prefix)) {
        for (int i = 0; i < schools.list.Count(); ++i) {
            const auto* school = schools.list.Get<SISSchoolListEntry>(i);
            // FromX makes new strings, so what is emitted does not depend on the records, which go
            // when this method returns.
            emit writeList(ParamType::SchoolList, key, FromX(school->id), FromX(school->display));
        }
        return 0;
    }
    emit writeWarning(QStringLiteral("Loading Schools Failed"),
                      QStringLiteral("Loading Schools failed.  Consult the logs to discover what the problem is."));
    return 1;
}

// Works as loadSchoolList does, but for the school stored under Key::School, and without a
// separate connection check first: the load's own result decides.
int BridgeBase::loadYearList(QString key)
{
    const XString dsn = QStringToXString(values_.value(Key::Dsn));
    const XString user = QStringToXString(values_.value(Key::User));
    const XString password = QStringToXString(values_.value(Key::Pwd));
    const XString school = QStringToXString(values_.value(Key::School));
    const XString prefix = QStringToXString(values_.value(Key::Prefix));
    PickList years(CompareSchoolYearById, DeleteSchoolYears);
    // The school comes before the data source name here, unlike in ValidateSchoolNumber. The
    // arguments are all XStrings, so a swapped pair would still compile.
    if (!engine()->LoadSchoolYearList(&years.list, school, dsn, user, password, prefix)) {
        emit writeWarning(QStringLiteral("Loading School Years Failed"),
                          QStringLiteral("Loading School Years failed.  Consult the logs to discover what the "
                                         "problem is."));
        return 1;
    }
    for (int i = 0; i < years.list.Count(); ++i) {
        const auto* year = years.list.Get<SISSchoolYear>(i);
        emit writeList(ParamType::YearList, key, FromX(year->id), FromX(year->name));
    }
    return 0;
}

// Takes nothing from the school's configuration element.
void BridgeBase::readSchoolConf(const QDomElement&) {}
