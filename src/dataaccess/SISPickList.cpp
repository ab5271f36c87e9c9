/*
 * Builds the pick-list records, frees lists of them and orders school years; the list object
 * itself is left to the caller.
 */
#include "dataaccess/SISPickList.h"

#include "utility/LUTEntry.h"
#include "utility/XVector.h"

SISSchoolYear::SISSchoolYear(const XString& yearId, const XString& yearName) : id(yearId), name(yearName) {}

SISSchoolListEntry::SISSchoolListEntry(const XString& schoolId, const XString& schoolName)
    : id(schoolId), name(schoolName), display(schoolName + " (" + schoolId + ")")
{
}

void DeleteSchoolYears(XVector* list)
{
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->Count(); ++i) {
        delete list->Get<SISSchoolYear>(i);
    }
    // Comes after the loop, which still reads the record pointers from this storage.
    list->ReleaseStorage();
}

void DeleteSchoolListEntries(XVector* list)
{
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->Count(); ++i) {
        delete list->Get<SISSchoolListEntry>(i);
    }
    list->ReleaseStorage();
}

// The virtual method keeps id from the start of the record, so CompareByText gets the address of
// id instead.
int CompareSchoolYearById(const void* a, const void* b)
{
    const XString& left = static_cast<const SISSchoolYear*>(a)->id;
    const XString& right = static_cast<const SISSchoolYear*>(b)->id;
    return CompareByText(&left, &right);
}
