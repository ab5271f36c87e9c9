#pragma once
// ExpEngine is the job object of this extractor: the end of the TaskBase
// chain. Until the database layers exist it carries the construction
// settings and the validation and pick-list operations the bridge calls,
// each of which reports failure with a log line.

#include "utility/XString.h"
#include "writer/TaskBase.h"

class XVector;

class ExpEngine : public TaskBase {
    Q_OBJECT

public:
    ExpEngine();

    // Each returns false when the database cannot be reached; failures are
    // logged, never thrown.
    virtual bool ValidateConnection(const XString& dsn, const XString& user, const XString& password,
                                    const XString& schoolNumber, const XString& prefix);
    virtual bool ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                                      const XString& schoolNumber, const XString& prefix);
    // Fill a list of SISSchoolListEntry or SISSchoolYear records.
    virtual bool LoadSchoolList(XVector* list, const XString& dsn, const XString& user,
                                const XString& password, const XString& schoolNumber, const XString& prefix);
    virtual bool LoadSchoolYearList(XVector* list, const XString& schoolNumber, const XString& dsn,
                                    const XString& user, const XString& password, const XString& prefix);
};
