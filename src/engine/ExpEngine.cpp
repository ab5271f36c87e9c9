#include "engine/ExpEngine.h"

namespace {
const QString kNoDatabase = QStringLiteral("No database access is available in this build.");
}  // namespace

ExpEngine::ExpEngine()
{
    setupTotal_ = 2;
    lutTotal_ = 25;
    importTotal_ = 46;
    dailyAttTotal_ = 1;
    periodAttTotal_ = 1;
}

bool ExpEngine::ValidateConnection(const XString&, const XString&, const XString&, const XString&,
                                   const XString&)
{
    emit writeLog(7, QStringLiteral("Validating Connection with db prefix..."),
                  QStringLiteral("ExpEngine::ValidateConnection"));
    emit writeLog(3, kNoDatabase, QStringLiteral("ExpEngine::ValidateConnection"));
    return false;
}

bool ExpEngine::ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                                     const XString& schoolNumber, const XString& prefix)
{
    emit writeLog(7, QStringLiteral("Validating School Number..."), QStringLiteral("ExpEngine::ValidateSchoolNumber"));
    if (ValidateConnection(dsn, user, password, schoolNumber, prefix)) {
        return true;
    }
    emit writeLog(4, QStringLiteral("Validate School Number Failed..."), QStringLiteral("ExpEngine::ValidateSchoolNumber"));
    return false;
}

bool ExpEngine::LoadSchoolList(XVector*, const XString& dsn, const XString& user, const XString& password,
                               const XString& schoolNumber, const XString& prefix)
{
    if (!ValidateSchoolNumber(dsn, user, password, schoolNumber, prefix)) {
        emit writeLog(5, QStringLiteral("Failed to validate the School Number."), QString());
        return false;
    }
    return false;
}

bool ExpEngine::LoadSchoolYearList(XVector*, const XString& schoolNumber, const XString& dsn, const XString& user,
                                   const XString& password, const XString& prefix)
{
    if (!ValidateSchoolNumber(dsn, user, password, schoolNumber, prefix)) {
        emit writeLog(5, QStringLiteral("Failed to validate the School Number."), QString());
        return false;
    }
    return false;
}
