// ExpEngine's staff: Staff.tef with the staff members' names, addresses,
// phones and licences, and StaffAssignment.tef with their assignments to the
// school in the year. Both are unguarded steps of the run.
#include <cstring>

#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// One zip key yields three columns: the tables below repeat the same field, FK_ZIPCODE or
// FK_ALT_ZIPCODE, once with each of these formatters, so zip, city and state come from a single
// stored value.
const ValueFormatter kZip = Formatter(&ExpEngine::LookupZipCodeLUT);
const ValueFormatter kCity = Formatter(&ExpEngine::LookupZipCityLUT);
const ValueFormatter kState = Formatter(&ExpEngine::LookupZipStateLUT);

// Third entry of a row's custom part. The split is per row, not per kind of data: the newer
// layout's EMAIL1 stands under kCom, the older layout's EMAIL under kBasic.
constexpr const char* kCom = "#customcomfield";
constexpr const char* kBasic = "#custombasicfield";

// Newer layout. Order is the host's column order; the "Alternate" address
// type goes between the two address blocks.
const ColumnSpec kNewStaffPerson[] = {
    {"staff", "PK_ID", nullptr, "StaffKey", kYes, {}},
    {"staff", "EMPLOYEE_NUMBER", nullptr, "StaffNum", kNo, {}},
    {"staff", "LAST_NAME", nullptr, "StaffLastName", kNo, {}},
    {"staff", "FIRST_NAME", nullptr, "StaffFirstName", kNo, {}},
    {"staff", "MIDDLE_NAME", nullptr, "StaffMiddleName", kNo, {}},
    {"staff", "PREFIX", nullptr, "StaffSalutation", kNo, {}},
    {"staff", "SUFFIX", nullptr, "StaffSuffix", kNo, {}},
    {"staff", "STATE_ID", nullptr, "StaffStateID", kNo, {}},
    {"staff", "GENDER", nullptr, "StaffSex", kNo, {}},
    {"staff", "FK_ETHNIC", Formatter(&ExpEngine::LookupEthnicLUT), "StaffEthnicity", kNo, {}},
    {"staff", "BIRTH_DATE", kDate, "StaffBirthDate", kNo, {}},
    {"staff", "ACTIVE", Formatter(&ExpEngine::FormatStaffActive), "StaffActive", kNo, {}},
    {"staff", "HIRE_DATE", nullptr, "StaffHireDate", kNo, {}},
    {"staff", "LEFT_DATE", nullptr, "StaffLeaveDate", kNo, {}},
    {"staff", "STREET", nullptr, "StaffAddress1", kNo, {}},
    {"staff", "STREET2", nullptr, "StaffAddress2", kNo, {}},
    {"staff", "FK_ZIPCODE", kZip, "StaffZip", kNo, {}},
    {"staff", "FK_ZIPCODE", kCity, "StaffCity", kNo, {}},
    {"staff", "FK_ZIPCODE", kState, "StaffState", kNo, {}},
};

// The first five rows reuse the column names StaffAddress1 to StaffState of the table above, this
// time for the alternate address. Only their place after StaffAddressType tells the two blocks
// apart, so a row moved across that column changes which address it belongs to.
const ColumnSpec kNewStaffContact[] = {
    {"staff", "ALT_STREET", nullptr, "StaffAddress1", kNo, {}},
    {"staff", "ALT_STREET2", nullptr, "StaffAddress2", kNo, {}},
    {"staff", "FK_ALT_ZIPCODE", kZip, "StaffZip", kNo, {}},
    {"staff", "FK_ALT_ZIPCODE", kCity, "StaffCity", kNo, {}},
    {"staff", "FK_ALT_ZIPCODE", kState, "StaffState", kNo, {}},
    {"staff", "EMAIL1", nullptr, "StaffEmail1", kNo, {"Email1", "Email 1", kCom, "EMAIL"}},
    {"staff", "EMAIL2", nullptr, "StaffEmail2", kNo, {"Email2", "Email 2", kCom, "EMAIL"}},
    {"staff", "PHONE1", nullptr, "StaffPHONE1", kNo, {"PHONE1", "Phone 1", kCom, "PHONE"}},
    {"staff", "PHONE1_NOTES", kNoLineBreaks, "StaffPHONE1_NOTES", kNo,
     {"PHONE1_NOTES", "Phone Note", kCom, "NOFORMAT"}},
    {"staff", "PHONE2", nullptr, "StaffPHONE2", kNo, {"PHONE2", "Phone 2", kCom, "PHONE"}},
    {"staff", "PHONE2_NOTES", nullptr, "StaffPHONE2_NOTES", kNo, {"PHONE2_NOTES", "Phone Note", kCom, "NOFORMAT"}},
    {"staff", "LICENSE_NO", nullptr, "StaffLICENSE_NO", kNo, {"LICENSE_NO", "License", kBasic, "NOFORMAT"}},
    {"staff", "FK_LICENSURE_CHECK", nullptr, "StaffFK_LICENSURE_CHECK", kNo, {}},
    {"staff", "FK_TEACHER_TYPE", Formatter(&ExpEngine::LookupTeacherTypeLUT), "StaffTEACHER_TYPE", kNo,
     {"TEACHER_TYPE", "Type", kBasic, "NOFORMAT"}},
    {"staff", "ITINERANT_TCH", nullptr, "ITINERANT_TCH", kNo, {}},
    {"staff", "PLAN_TEAM_ID", nullptr, "PLAN_TEAM_ID", kNo, {}},
};

// Older layout. The phone columns are composed from area code, number and
// extension, which are query-only fields beside them. The birth date stays
// in the database's own text form.
const ColumnSpec kOldStaff[] = {
    {"staff", "TEACHER_ID", nullptr, "StaffKey", kYes, {}},
    {"staff", "FIRST_NAME", nullptr, "StaffFirstName", kNo, {}},
    {"staff", "LAST_NAME", nullptr, "StaffLastName", kNo, {}},
    {"staff", "MIDDLE_NAME", nullptr, "StaffMiddleName", kNo, {}},
    {"staff", "STATE_TCH_ID", nullptr, "StaffStateID", kNo, {"StateID", "StateID", kBasic, "NOFORMAT"}},
    {"staff", "EMAIL", nullptr, "StaffEmail", kNo, {"Email", "Email", kBasic, "Email"}},
    // A name of its own: "Email" belongs to the column above.
    {"staff", "HIGHLY_QUALIFIED", nullptr, "HIGHLY_QUALIFIED", kNo,
     {"HighlyQualified", "Highly Qualified", kBasic, "NOFORMAT"}},
    {"staff", "DEPT", nullptr, "StaffDepartment", kNo, {}},
    {"staff", "HOMEROOM", nullptr, "StaffHomeroom", kNo, {"Homeroom", "Homeroom", kBasic, "NOFORMAT"}},
    {"staff", "PREFIX", nullptr, "StaffSalutation", kNo, {}},
    {"staff", "TCH_EMPNUM", nullptr, "StaffOtherID", kNo, {"OtherID", "Employee Num", kBasic, "NOFORMAT"}},
    {"staff", "SUFFIX", nullptr, "StaffSuffix", kNo, {}},
    {"staff", "SEX", nullptr, "StaffSex", kNo, {}},
    {"staff", "BIRTH_DATE", nullptr, "StaffBirthDate", kNo, {}},
    {"staff", "ETHNIC", nullptr, "StaffEthnicity", kNo, {}},
    {"staff", "STATUS", nullptr, "StaffStatus", kNo, {"Status", "Status", kBasic, "NOFORMAT"}},
    {"staff", "LICENSE_NO", nullptr, "StaffLicenseNo", kNo, {"LicenseNo", "LicenseNo", kBasic, "NOFORMAT"}},
    {"staff", "PHONE1_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"staff", "PHONE1", Formatter(&ExpEngine::FormatEmergencyPhone_old), "StaffPhone", kNo,
     {"Phone", "Phone", kCom, "PHONE"}},
    {"staff", "PHONE1_EXTENSION", nullptr, nullptr, kNo, {}},
    {"staff", "PHONE1_DESCRIPTION", nullptr, "StaffPhoneDesc", kNo, {"PhoneDesc", "Phone Desc", kCom, "NOFORMAT"}},
    {"staff", "PHONE2_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"staff", "PHONE2", Formatter(&ExpEngine::FormatCellPhone_old), "StaffPhone2", kNo,
     {"Phone2", "Phone2", kCom, "PHONE"}},
    {"staff", "PHONE2_EXTENSION", nullptr, nullptr, kNo, {}},
    {"staff", "PHONE2_DESCRIPTION", nullptr, "StaffPhone2Desc", kNo, {"Phone2Desc", "Phone2 Desc", kCom, "NOFORMAT"}},
    {"staff", "START_YY", nullptr, "START_YY", kNo, {}},
    {"staff", "SCHOOL", nullptr, "SCHOOL", kNo, {}},
};

// FK_STAFF goes out as StaffKey, the column name Staff.tef uses for the staff member's own key, so
// the two files can be matched on it.
const ColumnSpec kStaffAssignments[] = {
    {"STAFF_ASSIGNMENT", "FK_STAFF", nullptr, "StaffKey", kYes, {}},
    {"STAFF_ASSIGNMENT", "FK_STAFF_TYPE", Formatter(&ExpEngine::LookupStaffTypeLUT), "StaffStaffType", kNo,
     {"StaffType", "Type", kBasic, "NOFORMAT"}},
    {"STAFF_ASSIGNMENT", "FK_DEPARTMENT", Formatter(&ExpEngine::LookupDepartmentLUT), "StaffDepartment", kNo, {}},
    {"STAFF_ASSIGNMENT", "FK_HOMEROOM", Formatter(&ExpEngine::LookupHomeroomLUT), "StaffHR", kNo,
     {"HR", "Homeroom", kBasic, "NOFORMAT"}},
};

}  // namespace

// Both layouts give their table the alias staff, so the column rows and the Field calls read alike
// although the tables are STAFF and TEACHERS. Each branch must leave staffKeyField set, because
// the ordering after the branches uses it.
void ExpEngine::CreateStaff()
{
    ExportPlan plan(*this, "Staff", "Staff.tef");
    if (IsNewLayout("ExpEngine::CreateStaff")) {
        // Every staff member of the database, whatever the school: the
        // assignments say who works where.
        plan.AddTable("STAFF", "staff", kYes);
        plan.AddColumns(kNewStaffPerson);
        plan.AddConstantColumn("StaffAddressType", "Alternate");
        plan.AddColumns(kNewStaffContact);
        staffKeyField = plan.Field("staff", "PK_ID");
    } else {
        plan.AddTable("TEACHERS", "staff", kYes);
        plan.AddColumns(kOldStaff);
        staffKeyField = plan.Field("staff", "TEACHER_ID");
        // The staff phones borrow formatters that the contacts export uses too: PHONE1 goes
        // through FormatEmergencyPhone_old and PHONE2 through FormatCellPhone_old. The six
        // references are engine members for the parts of those numbers, so they have to be pointed
        // at the staff columns here, before Write; otherwise they would hold whatever they held
        // before.
        emergencyAreaCodeField = plan.Field("staff", "PHONE1_AREA_CODE");
        emergencyPhoneField = plan.Field("staff", "PHONE1");
        emergencyExtensionField = plan.Field("staff", "PHONE1_EXTENSION");
        cellAreaCodeField = plan.Field("staff", "PHONE2_AREA_CODE");
        cellPhoneField = plan.Field("staff", "PHONE2");
        cellExtensionField = plan.Field("staff", "PHONE2_EXTENSION");
        // Unlike the newer branch, this one limits the staff to the run's year and school.
        // START_YY and SCHOOL are also written as columns, so they need no query-only declaration
        // of their own.
        plan.Match(plan.Field("staff", "START_YY"), schoolYear);
        plan.Match(plan.Field("staff", "SCHOOL"), schoolNumber);
    }
    plan.OrderBy(staffKeyField);
    plan.Write(nullptr);
}

void ExpEngine::CreateStaffAssignment()
{
    ExportPlan plan(*this, "Staff Assignment", "StaffAssignment.tef");
    if (!IsNewLayout("ExpEngine::CreateStaffAssignment")) {
        // The plan's end takes the table, still without columns, out again.
        Log(7, "No useful information in Staff Assignment", "ExpEngine::CreateStaffAssignment");
        return;
    }
    plan.AddTable("STAFF_ASSIGNMENT", "", kYes);
    // The results stand in the order of the list: f[1] is YEAR and f[2] is FK_SCHOOL. An entry put
    // in front of them shifts the indexes used by the two conditions below. These are query fields
    // and give the file no column.
    const auto f = plan.AddQueryColumns("STAFF_ASSIGNMENT", {{"PK_ID", kYes}, {"YEAR", kYes}, {"FK_SCHOOL", kYes}});
    plan.AddColumns(kStaffAssignments);
    staffKeyField = plan.Field("STAFF_ASSIGNMENT", "FK_STAFF");
    // Here the school does count, and the year with it: a person assigned in two schools has one
    // line in Staff.tef, but only this school's assignments appear here.
    plan.Match(f[2], schoolKey);
    plan.Match(f[1], schoolYear);
    plan.OrderBy(staffKeyField);
    plan.Write(nullptr);
}

// Turns the stored status into Y or N by looking for it, in quotes, in ActiveStatusList. The bus
// export hands the same list to an IN condition, so its entries have to stay quoted SQL literals
// for both uses.
XString ExpEngine::FormatStaffActive()
{
    // The quotes make the search match a whole entry: a status A gives the probe 'A', which is not
    // found inside 'AB', whereas a bare A would be. The comparison is exact, so a different case
    // or a trailing blank in the text gives N.
    const XString probe = XString("'") + FormatText() + "'";
    return std::strstr(ActiveStatusList, probe.CStr()) != nullptr ? "Y" : "N";
}
