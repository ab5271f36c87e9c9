// ExpEngine: construction, run state, table naming and the small helpers the
// builders and exports share.
#include "engine/ExpEngine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "utility/XDateTime.h"
#include "writer/SISExpHeader.h"

ExpEngine::ExpEngine()
    : ODBCExpEngineBase(3),
      customFieldList("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef")
{
    useAnsiJoins = true;
    useDistinct = true;
    flags = 3;
    // With type 11, SQLDate writes the TO_DATE form when it is called with type 0.
    databaseType = 11;
    runningNumber = 0;
    // The list holds the address of a member of this object, not a heap copy, so its elements must
    // not be deleted through it.
    customFieldLists_.Append(&customFieldList);
    dateFormat_ = "dd/mm/yyyy";
    minVersion_ = PackVersion("7.5.0.0");
    periodAttTotal_ = 1;
    dailyAttTotal_ = 1;
    lutTotal_ = 25;
    setupTotal_ = 2;
    importTotal_ = 46;
}

ExpEngine::~ExpEngine()
{
    // The writer only borrows the list; it must not reach it once it is gone.
    customFieldLists_.ReleaseStorage();
    ClearLUTs();
}

// The tables are emptied but stay usable. The array is kept by hand: a lookup table not entered
// here keeps its entries after this call.
void ExpEngine::ClearLUTs()
{
    LookupTable* const tables[] = {
        &includedStudentsLUT, &studentNameLUT,     &ethnicLUT,           &gradeLevelLUT,       &schoolLUT,
        &voTechLUT,           &educationLevelLUT,  &languageLUT,         &languageCodeLUT,     &lockerLUT,
        &lockerComboLUT,      &homeroomLUT,        &clusterCodeLUT,      &programCodeLUT,      &advancedPlacementLUT,
        &zipCodeLUT,          &zipCityLUT,         &zipStateLUT,         &staffLUT,            &staffTypeLUT,
        &departmentLUT,       &teacherTypeLUT,     &segmentBeginLUT,     &segmentEndLUT,       &termLUT,
        &roomLUT,             &calendarLUT,        &bellLUT,             &periodLUT,           &relationLUT,
        &reasonCodeLUT,       &attendanceCodeLUT,  &calendarDateLUT,     &attendanceDetailLUT, &incidentCustomLUT,
        &busRouteLUT,         &gradeCommentLUT,    &lunchStatusLUT,      &incidentLocationLUT, &infractionContextLUT,
        &alcoholDrugTypeLUT,  &weaponTypeLUT,
    };
    for (LookupTable* table : tables) {
        table->Clear();
    }
}

// Resets the pointers without deleting, because selected fields belong to the plan lists. After
// ClearQueryLists has freed them, a pointer left set would dangle. A new field member has to be
// added here as well.
void ExpEngine::ClearExportFields()
{
    ODBCField** const singles[] = {
        &studentKeyField,    &staffKeyField,     &plus4Field,        &lutKeyField,         &lunchStatusField,
        &lunchStatusIdField, &roomField,         &roomIdField,       &termField,           &termIdField,
        &calendarNumberField, &calendarDateField, &calendarDescField, &calendarDayIdField, &bellCodeField,
        &bellKeyField,       &bellIdField,       &periodField,       &periodIdField,       &areaCodeField,
        &bellDescField,      &extensionField,    &sectionCalendarNoField,
    };
    for (ODBCField** field : singles) {
        *field = nullptr;
    }
    std::fill(std::begin(userFields), std::end(userFields), nullptr);
    std::fill(std::begin(addressFields), std::end(addressFields), nullptr);
    std::fill(std::begin(namePartFields), std::end(namePartFields), nullptr);
    std::fill(std::begin(lockerComboFields), std::end(lockerComboFields), nullptr);
    std::fill(std::begin(medicationFields), std::end(medicationFields), nullptr);
    std::fill(std::begin(termSegmentFields), std::end(termSegmentFields), nullptr);
    std::fill(std::begin(emergencyPhoneFields), std::end(emergencyPhoneFields), nullptr);
    std::fill(std::begin(cellPhoneFields), std::end(cellPhoneFields), nullptr);
}

XString ExpEngine::QualifyTableName(const XString& name, bool withPrefix) const
{
    // The prefix must carry its own dot: "KV." and STU give KV.STU.
    return withPrefix ? dbPrefix + name : name;
}

XString ExpEngine::CatalogueName(const XString& qualifiedName)
{
    const char* text = qualifiedName.CStr();
    // The last dot counts, so A.KV.STU gives STU; a name without a dot comes back unchanged.
    const char* dot = std::strrchr(text, '.');
    return dot != nullptr ? XString(dot + 1) : qualifiedName;
}

void ExpEngine::SetDbPrefix(XString prefix)
{
    dbPrefix = prefix;
}

DataAccessTable* ExpEngine::AddSourceTable(const char* name, const char* alias, bool required)
{
    // The probes ask for the table the statement reads; a schema part ("KV.")
    // is not in the catalogue's table names and cannot be an alias.
    const XString queryName = QualifyTableName(name, usePrefix);
    const XString catalogueName = CatalogueName(queryName);
    // Null and empty both select the catalogue name. An empty alias passed on to ODBCTable would
    // become the qualified name instead.
    const XString tableAlias = alias != nullptr && *alias != '\0' ? XString(alias) : catalogueName;
    return AddTable(queryName, catalogueName, tableAlias, required);
}

// Needs schemaVersion to be set first. Only the two exact texts are accepted; any other value,
// empty included, ends in the exception, which is why no return follows.
bool ExpEngine::IsNewLayout(const char* method)
{
    if (schemaVersion == "new_1") {
        return true;
    }
    if (schemaVersion == "old_1") {
        return false;
    }
    LogAndThrow(3, "No Version defined, cannot continue", method);
}

void ExpEngine::AbandonCurrentTable()
{
    if (currentHeader_ != nullptr) {
        AbandonTable(currentHeader_);
    }
}

// The header is deleted only if headers_ holds it; otherwise just the pointer is dropped.
void ExpEngine::ForgetCurrentTable()
{
    for (int i = 0; i < headers_.Count(); ++i) {
        if (headers_.At(i) == currentHeader_) {
            // Removed before the delete so that headers_ keeps no pointer to a freed header. The
            // break ends the scan, as the indexes have shifted and currentHeader_ is no longer
            // valid.
            headers_.RemoveAt(i);
            delete currentHeader_;
            break;
        }
    }
    currentHeader_ = nullptr;
}

// The separator appears only between two non-empty texts, so no result starts or ends with a stray
// one.
XString ExpEngine::JoinNonEmpty(const XString& first, const XString& separator, const XString& second)
{
    if (first.Length() == 0) {
        return second;
    }
    if (second.Length() == 0) {
        return first;
    }
    return first + separator + second;
}

// "Math" and "M1" give "Math (M1)". Without a code the result is "Math", without a description
// "(M1)", and with neither it is empty.
XString ExpEngine::DescriptionAndCode(const XString& description, const XString& code)
{
    const XString wrapped = code.Length() != 0 ? XString("(") + code + ")" : XString();
    return JoinNonEmpty(description, " ", wrapped);
}

XString ExpEngine::FormatRunningNumber()
{
    // Counts before formatting, so the first call after construction gives "1". A call uses up a
    // number even if its result is discarded.
    ++runningNumber;
    return XString(static_cast<std::int32_t>(runningNumber));
}

XString ExpEngine::FormatRoomRef()
{
    return LookupRoomLUT(nullptr);
}

XString ExpEngine::FormatBellRef()
{
    return LookupBellLUT();
}

XString ExpEngine::GetSchoolYearForToday()
{
    // Reads the clock on each call, so the answer can change during a long run.
    return GetCurrentSchoolYear(XDateTime::Now().date);
}
