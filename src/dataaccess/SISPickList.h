#pragma once
// The pick-list records the engine fills and the bridge sends to the host: a
// school year (id, name and two dates nothing sets) and a school (id, name and
// the display text "name (id)"). Lists are XVectors that own their records
// and are emptied with DeleteSchoolYears or DeleteSchoolListEntries.

#include "utility/XDateTime.h"
#include "utility/XString.h"

class XVector;

// Final: records are destroyed through their own class only.
class SISSchoolYear final {
public:
    SISSchoolYear(const XString& yearId, const XString& yearName);
    virtual XDate& EndDay() { return endDate; }

    XString id;
    XString name;
    XDate startDate;
    XDate endDate;
};

// A plain record: its leading id lets CompareByText order a school list.
struct SISSchoolListEntry {
    SISSchoolListEntry(const XString& schoolId, const XString& schoolName);

    XString id;
    XString name;
    XString display;
};

void DeleteSchoolYears(XVector* list);
void DeleteSchoolListEntries(XVector* list);
// Orders school years by their id texts, bytes compared as signed.
int CompareSchoolYearById(const void* a, const void* b);
