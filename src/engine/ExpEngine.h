#pragma once
// ExpEngine is the extractor's job object, the last link of the chain
// TaskBase > TDEWriter > DataAccessBase > ODBCDataAccess > ODBCExpEngineBase:
// the one object that knows the Korvadel database. It validates the
// connection and the school, answers the pick lists, finds the school year
// and its dates, builds the lookup tables and runs the exports.
//
// It owns its lookup tables (with their entries), its custom-field list and
// its texts; its field references only borrow fields of the current query
// plan and are reset at the end of every table. Validation and the pick
// lists report failure by their result; builders and exports throw, and
// their callers' guards log and go on.

#include <vector>

#include "dataaccess/ODBCExpEngineBase.h"
#include "engine/LookupTable.h"
#include "utility/XDateTime.h"
#include "utility/XString.h"
#include "writer/SISExpCustomField.h"

class ExportPlan;
class XVector;

class ExpEngine : public ODBCExpEngineBase {
public:
    // The SQL list of active enrolment statuses in the student plans.
    static constexpr const char* ActiveStatusList = "('A')";

    ExpEngine();
    ~ExpEngine() override;

    // The run, logged as "ExpEngine::Execute" (TaskBase::Execute is the
    // framework's entry, which calls it once per "run" command). False, or
    // an exception, when the run failed.
    bool Run(ValuesMap values, int extractMask) override;

    // Sets every field reference below back to null.
    void ClearExportFields() override;

    // Connection and school validation. False after a logged failure; only
    // exceptions other than XException pass.
    virtual bool ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                                      const XString& schoolNumber, const XString& prefix);
    virtual bool ValidateConnection(const XString& dsn, const XString& user, const XString& password,
                                    const XString& schoolNumber, const XString& prefix);
    bool TryConnect(const XString& prefix, bool withPrefix, const XString& dsn, const XString& user,
                    const XString& password, const XString& schoolNumber);
    bool ValidateDBConnection(const XString& dsn, const XString& user, const XString& password,
                              const XString& schoolNumber, bool withPrefix);
    // True for the empty prefix and for one that names a schema ("KV.") or
    // a table-name prefix ("KV_"); nothing else may reach SQL.
    static bool IsValidDbPrefix(const XString& prefix);
    // Why the last validation, or the school list built on it, failed, for
    // the user: the driver's reason, or the first failure logged; empty
    // after a success.
    const XString& ValidationFailure() const { return validationFailure_; }

    // Pick lists: SISSchoolListEntry and SISSchoolYear records owned by the
    // caller's vector. Never throw; false after a logged failure.
    virtual bool LoadSchoolList(XVector* list, const XString& dsn, const XString& user,
                                const XString& password, const XString& schoolNumber, const XString& prefix);
    virtual bool LoadSchoolYearList(XVector* list, const XString& schoolNumber, const XString& dsn,
                                    const XString& user, const XString& password, const XString& prefix);

    // School year and dates. Never throw but what fails the run: an empty
    // text or false after a logged failure.
    XString GetSchoolYearForToday();
    XString GetCurrentSchoolYear(XDate day);
    // Why the last school year lookup failed, for the user: the driver's
    // reason, or the failure's message; empty when it failed for want of a
    // current year, or did not fail.
    const XString& SchoolYearFailure() const { return schoolYearFailure_; }
    bool SetSchoolStartEndDates();

    // Table names. QualifyTableName puts dbPrefix in front of the name when
    // withPrefix is set. CatalogueName is the name the catalogue probes ask
    // for: the qualified name without a schema part ("KV.X" gives "X").
    XString QualifyTableName(const XString& name, bool withPrefix) const;
    static XString CatalogueName(const XString& qualifiedName);
    void SetDbPrefix(XString prefix);

    // The lookup build: empties every table, then runs the 25 builders, each
    // under a guard that logs its skipping message and goes on.
    void BuildLUTs();
    void ClearLUTs();
    // False when the inclusion build failed in this run's BuildLUTs: every
    // student file would then be empty, so the run must not succeed.
    bool IncludedStudentsBuilt() const { return includedStudentsBuilt_; }

    // Builders: each starts a table, fills its lookup tables and throws on
    // failure; the entries added before a failure stay.
    void BuildIncludedStudentsLUT();
    void BuildSchoolLUT();
    void BuildGradeLevelLUT();
    void BuildEthnicLUT();
    void BuildEducationLevelLUT();
    void BuildLanguageLUT();
    void BuildLockerLUT();
    void BuildHomeroomLUT();
    void BuildClusterCodeLUT();
    void BuildProgramCodeLUT();
    void BuildAdvancedPlacementLUT();
    void BuildZipLUT();
    void BuildStaffLUT();
    void BuildStaffTypeLUT();
    void BuildDepartmentLUT();
    void Build_TEACHER_TYPE_LUT();
    void Build_SEMESTER_DATE_LUT();
    void Build_RELATION_LUT();
    void BuildAttendanceDetailLUT();
    void Build_INCIDENT_LOCATION_LUT();
    void Build_INFRACTION_CONTEXT_LUT();
    void Build_ALCOHOL_DRUG_TYPE_LUT();
    void Build_WEAPON_TYPE_LUT();
    void BuildBusRouteDetail();
    void Build_GRADE_COMMENT_LANG_LUT();

    // Row filters and row callbacks (the callbacks fill a lookup table and
    // keep every row).
    bool IsIncludedStudentRow();
    bool AddRoomLUTRow();
    bool AddTermLUTRow();
    bool AddPeriodLUTRow();
    bool AddBellLUTRows();
    bool AddCalendarLUTRow();
    bool AddCalendarDateLUTRow();
    bool AddCalendarLUTRows();
    bool AddLunchStatusLUTRow();

    // Column formatters over the lookup tables: the current column's text
    // looked up, the text itself when the key is absent (CheckStaffKey:
    // the empty text).
    XString LookupSchoolLUT();
    XString LookupGradeLevelLUT();
    XString CheckStaffKey();
    XString LookupEthnicLUT();
    XString LookupVoTechLUT();
    XString LookupEducationLevelLUT();
    XString LookupLanguageLUT();
    XString LookupLockerLUT();
    XString LookupLockerCombinationLUT();
    XString LookupHomeroomLUT();
    XString LookupClusterCodeLUT();
    XString LookupProgramCodeLUT();
    XString LookupAlcoholDrugTypeLUT();
    XString LookupWeaponTypeLUT();
    XString IsAlcoholRelated();
    XString IsDrugRelated();
    XString LookupZipCodeLUT();
    XString LookupZipCityLUT();
    XString LookupZipStateLUT();
    XString LookupStaffTypeLUT();
    XString LookupDepartmentLUT();
    XString LookupTeacherTypeLUT();
    XString LookupRelationLUT();
    XString LookupIncidentCustomLUT();
    XString TermStartFromSegments();
    XString TermEndFromSegments();
    XString LookupAttendanceCodeLUT();
    XString LookupAttendanceDetailLUT();
    XString LookupReasonCodeLUT(XString key);
    XString AttendanceReasonRef();
    XString ExcusedFromLegality();
    XString LookupIncidentLocationLUT();
    XString LookupInfractionContextLUT();
    XString LookupBusRouteLUT();
    XString LookupGradeCommentLUT();
    XString LookupTermLUT();
    XString LookupPeriodLUT();
    XString LookupBellLUT();
    XString LookupCalendarLUT();
    XString LookupCalendarDateLUT();
    XString LookupLunchStatusLUT();
    // The given field's text looked up in the room table; without a field,
    // the current column's text.
    XString LookupRoomLUT(ODBCField* field);
    // The language key of a language code; the current column's text when
    // the code is not known (the empty text outside a write).
    XString LookupLanguageKey(XString code);
    // The row's n-th locker combination (1 to 5), else the empty text.
    XString LockerCombination(int n);

    // Other column formatters.
    XString FormatRunningNumber();
    XString FormatRoomRef();
    XString FormatBellRef();
    XString FormatFullName();
    XString FormatNoteWithUserFields();
    XString FormatMedicationNote();
    XString FormatAddressLine1();
    XString FormatPhone_old();
    XString FormatEmergencyPhone_old();
    XString FormatCellPhone_old();
    XString FormatActivityKey();
    XString FormatDayCycle();
    XString FormatImmunizationCategory();
    XString FormatInfractionKey();
    XString FormatStaffActive();
    // first + separator + second; either alone when the other is empty.
    static XString JoinNonEmpty(const XString& first, const XString& separator, const XString& second);

    // Code tables and attendance reading.
    void CreateAttCodes(bool write);
    void CreateReasonCodes(bool write);
    void CreateCutCodes();
    void CreateStudentDailyAttendance(XDate& startDate, XDate& endDate);
    void CreateStudentPeriodAttendance(XDate& startDate, XDate& endDate);
    // The tables of the lookups the attendance values pass through (the
    // calendar days' dates, the records' reasons) that this run read.
    std::vector<const char*> AttendanceLookupsRead() const;

    // Exports: each writes its data file or throws.
    void CreateBellSchedule(bool write);
    void CreateRooms();
    void CreateTerms();
    void CreatePeriods();
    void CreateSchoolCalendar(bool write);
    void CreateStudentBase();
    void CreateStudentCustomFields();
    void CreateStudentActivities();
    void CreateStudentEnrollment();
    void CreateStudentSpecialEd();
    void CreateStudentAlert();
    void CreateStudentMedAlerts();
    void CreateStudentDoctor();
    void CreateStudentOptometrist();
    void CreateStudentDentist();
    void CreateStudentHospital();
    void CreateStudentMedAlert_old();
    void CreateStudentMedNotes_old();
    void CreateStudentDentist_old();
    void CreateStudentEyeDoctor_old();
    void CreateStudentContacts();
    void CreateStudentContactLodging();
    void CreateSectionSchedules();
    void CreateStaff();
    void CreateStaffAssignment();
    void CreateSECTION();
    void CreateCOURSE();
    void CreateSTU_SCHEDULE();
    void CreateSectionCalendar();
    void CreateSTU_MEDICATION();
    void CreateSTU_PHYSICAL();
    void CreateIncidentNotes();
    void CreateINCIDENT();
    void CreateSTU_INCIDENT();
    void CreateIncidentDisciplineReferral();
    void CreateSTU_INFRACTION();
    void CreateStuBusIn();
    void CreateStuBusOut();
    void CreateStuGrades();
    void CreateStuGradeComments();
    void CreateIMMUNIZATION();
    void CreateSTU_IMMUNIZATION();
    void CreateDISCIPLINE_REFERRAL_INFRA();
    void CreateDISCIPLINE_REFERRAL_STU();
    void CreateDISCIPLINE_REFERRAL();
    void CreateFOOD_STATUS();
    void CreateStudentLunchCodes();

    // Run state.
    bool usePrefix = false;
    // Owns its field declarations; registered with the writer.
    SISExpCustomFieldList customFieldList;
    SISExpCustomFieldList& studentCustomFieldList = customFieldList;
    // Quoted literals, as every query compares them.
    XString schoolKey;
    XString& schoolNumber = schoolNumber_;
    XString& schoolYear = schoolYear_;
    XString schemaVersion;
    XString dbPrefix;
    XDate schoolStartDate;
    XDate schoolEndDate;
    // Whether the run writes the student custom-field file.
    bool customFieldsEnabled = true;

    // Lookup tables; each owns its entries.
    LookupTable includedStudentsLUT{50};
    LookupTable studentNameLUT;
    LookupTable ethnicLUT;
    LookupTable gradeLevelLUT;
    LookupTable schoolLUT;
    LookupTable voTechLUT;
    LookupTable educationLevelLUT;
    LookupTable languageLUT;
    LookupTable languageCodeLUT;
    LookupTable lockerLUT;
    LookupTable lockerComboLUT;
    LookupTable homeroomLUT;
    LookupTable clusterCodeLUT;
    LookupTable programCodeLUT;
    LookupTable advancedPlacementLUT;
    LookupTable zipCodeLUT;
    LookupTable zipCityLUT;
    LookupTable zipStateLUT;
    LookupTable staffLUT{25};
    LookupTable staffTypeLUT;
    LookupTable departmentLUT;
    LookupTable teacherTypeLUT;
    LookupTable segmentBeginLUT;
    LookupTable segmentEndLUT;
    LookupTable termLUT;
    LookupTable roomLUT;
    LookupTable calendarLUT;
    LookupTable bellLUT;
    LookupTable periodLUT;
    LookupTable relationLUT;
    LookupTable reasonCodeLUT;
    LookupTable attendanceCodeLUT;
    LookupTable calendarDateLUT{100};
    LookupTable attendanceDetailLUT{10};
    LookupTable incidentCustomLUT;
    LookupTable busRouteLUT;
    LookupTable gradeCommentLUT;
    LookupTable lunchStatusLUT;
    LookupTable incidentLocationLUT;
    LookupTable infractionContextLUT;
    LookupTable alcoholDrugTypeLUT;
    LookupTable weaponTypeLUT;

    // Field references: borrowed from the current plan, null between
    // tables. A group shares its storage with the single names other
    // plans use for its members.
    ODBCField* studentKeyField = nullptr;
    ODBCField* staffKeyField = nullptr;
    ODBCField* userFields[5] = {};
    ODBCField* addressFields[6] = {};
    ODBCField* plus4Field = nullptr;
    ODBCField* lutKeyField = nullptr;
    ODBCField* lunchStatusField = nullptr;
    ODBCField* lunchStatusIdField = nullptr;
    ODBCField* roomField = nullptr;
    ODBCField* roomIdField = nullptr;
    ODBCField* termField = nullptr;
    ODBCField* termIdField = nullptr;
    ODBCField* namePartFields[5] = {};
    ODBCField* lockerComboFields[5] = {};
    ODBCField* calendarNumberField = nullptr;
    ODBCField* calendarDateField = nullptr;
    ODBCField* calendarDescField = nullptr;
    ODBCField* calendarDayIdField = nullptr;
    ODBCField* bellCodeField = nullptr;
    ODBCField* bellKeyField = nullptr;
    ODBCField* bellIdField = nullptr;
    ODBCField* periodField = nullptr;
    ODBCField* periodIdField = nullptr;
    ODBCField* medicationFields[8] = {};
    ODBCField* areaCodeField = nullptr;
    ODBCField* bellDescField = nullptr;
    ODBCField* termSegmentFields[12] = {};
    ODBCField* extensionField = nullptr;
    ODBCField* emergencyPhoneFields[3] = {};
    ODBCField* cellPhoneFields[3] = {};
    ODBCField* sectionCalendarNoField = nullptr;

    ODBCField* (&userFieldRefs)[5] = userFields;
    ODBCField* (&medicationNoteFields)[8] = medicationFields;
    ODBCField*& houseNoField = addressFields[0];
    ODBCField*& letterField = addressFields[1];
    ODBCField*& directionField = addressFields[2];
    ODBCField*& streetField = addressFields[3];
    ODBCField*& street2Field = addressFields[4];
    ODBCField*& aptField = addressFields[5];
    ODBCField*& prefixNameField = namePartFields[0];
    ODBCField*& firstNameField = namePartFields[1];
    ODBCField*& middleNameField = namePartFields[2];
    ODBCField*& lastNameField = namePartFields[3];
    ODBCField*& suffixNameField = namePartFields[4];
    ODBCField*& emergencyAreaCodeField = emergencyPhoneFields[0];
    ODBCField*& emergencyPhoneField = emergencyPhoneFields[1];
    ODBCField*& emergencyExtensionField = emergencyPhoneFields[2];
    ODBCField*& cellAreaCodeField = cellPhoneFields[0];
    ODBCField*& cellPhoneField = cellPhoneFields[1];
    ODBCField*& cellExtensionField = cellPhoneFields[2];
    ODBCField*& roomKeyField = roomField;
    ODBCField*& termKeyField = termField;
    ODBCField*& periodKeyField = periodField;
    ODBCField*& calendarNoField = calendarNumberField;
    ODBCField*& lunchStatusCodeField = lunchStatusField;

protected:
    friend class ExportPlan;

    // The name pairs of one table (query name, catalogue name, alias) by the
    // engine's prefix rule, added to the plan.
    DataAccessTable* AddSourceTable(const char* name, const char* alias, bool required);
    // Throws "No Version defined, cannot continue" (level 3) for a layout
    // version other than "new_1" and "old_1".
    bool IsNewLayout(const char* method);
    // Takes the current table out of the import (and its data file away).
    void AbandonCurrentTable();
    // Takes the current table out of the main file only.
    void ForgetCurrentTable();

private:
    // The builders' common shape: a description and a code joined as
    // "description (code)".
    static XString DescriptionAndCode(const XString& description, const XString& code);
    // Walks the plan's rows into a table of the description-and-code kind:
    // rows without key or code are skipped; a source without a key column
    // is keyed by its codes.
    void FillCodeTable(ExportPlan& plan, LookupTable& table, ODBCField* key, ODBCField* code,
                       ODBCField* description);
    // Walks the plan's rows into a table of descriptions alone, keyed by the
    // key column or, without one, by the code; rows without key are skipped.
    void FillDescriptionTable(ExportPlan& plan, LookupTable& table, ODBCField* key, ODBCField* code,
                              ODBCField* description);

    // The number of the lowest (highest) term segment whose flag reads
    // "Y"; the empty text when none does.
    XString CountingSegment(bool highest);

    // Keeps the first reason of a validation or school list; later ones are
    // the same failure seen again, or the fallbacks' own.
    void KeepValidationFailure(const XString& reason);
    void KeepValidationFailure(const XException& failure);
    // The driver's reason when the failure has one, else its message.
    static XString ReasonOf(const XException& failure);

    bool includedStudentsBuilt_ = false;
    XString validationFailure_;
    XString schoolYearFailure_;
};
