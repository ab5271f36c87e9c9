// ExpEngine's student contacts: StudentCon.tef (who to call about a student)
// and StudentCon2.tef (where each contact lodges). Both files are keyed by
// the student and the student-contact link, so the host joins them.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

// All custom fields of this file go under this one heading, in both layouts; a row with empty
// braces has no custom part. The activities and the buses use a different heading, so rows cannot
// be moved between the files unchanged.
constexpr const char* kCom = "#customcomfield";

// Student contacts, newer layout. Order is the host's column order.
const ColumnSpec kNewContactColumns[] = {
    {"CONTACT_LINK", "FK_STU_BASE", nullptr, "ConStdRef", kYes, {}},
    {"CONTACT_LINK", "PK_ID", nullptr, "ConKey", kYes, {}},
    {"CONTACT_LINK", "FK_RELATION", Formatter(&ExpEngine::LookupRelationLUT), "ConRelationship", kNo, {}},
    {"CONTACT", "FIRST_NAME", nullptr, "ConFirstName", kYes, {}},
    {"CONTACT", "LAST_NAME", nullptr, "ConLastName", kNo, {}},
    {"CONTACT", "MIDDLE_INIT", nullptr, "ConMiddleName", kNo, {}},
    {"CONTACT", "PREFIX", nullptr, "ConSalutation", kNo, {}},
    {"CONTACT", "SUFFIX", nullptr, "ConSuffix", kNo, {}},
    {"CONTACT", "FK_LANGUAGE", Formatter(&ExpEngine::LookupLanguageLUT), "ConLanguage", kNo, {}},
    {"CONTACT", "NOTES", nullptr, "ConNote", kNo, {}},
    {"CONTACT", "FIRST_NAME2", Formatter(&ExpEngine::FormatFullName), "ConOtherName", kNo,
     {"OtherName", "OtherName", kCom, "NOFORMAT"}},
    {"CONTACT", "LAST_NAME2", nullptr, nullptr, kNo, {}},
    {"CONTACT", "MIDDLE_INIT2", nullptr, nullptr, kNo, {}},
    {"CONTACT", "PREFIX2", nullptr, nullptr, kNo, {}},
    {"CONTACT", "SUFFIX2", nullptr, nullptr, kNo, {}},
    {"CONTACT", "PHONE", nullptr, "ConPhone", kNo, {"Phone", "Phone", kCom, "PHONE"}},
    {"CONTACT", "PHONE_UNLISTED", kYOrBlank, "ConPHONE_UNLISTED", kNo,
     {"PHONE_UNLISTED", "Unlisted Phone", kCom, "NOFORMAT"}},
    {"CONTACT", "PHONE_EXTENSION", nullptr, "ConPHONE_EXTENSION", kNo,
     {"PHONE_EXTENSION", "Phone Ext", kCom, "NOFORMAT"}},
    {"CONTACT", "PHONE_DESCRIPTION", nullptr, "ConPHONE_DESCRIPTION", kNo,
     {"PHONE_DESCRIPTION", "Phone Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "EMERGENCY_PHONE", nullptr, "ConEMERGENCY_PHONE", kNo,
     {"EMERGENCY_PHONE", "Emerg. Phone", kCom, "PHONE"}},
    {"CONTACT", "EMERGENCY_UNLISTED", kYOrBlank, "ConEMERGENCY_UNLISTED", kNo,
     {"EMERGENCY_UNLISTED", "Emerg. Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "EMERGENCY_EXTENSION", nullptr, "ConEMERGENCY_EXTENSION", kNo,
     {"EMERGENCY_EXTENSION", "Emerg. Ext", kCom, "NOFORMAT"}},
    {"CONTACT", "EMERGENCY_DESCRIPTION", nullptr, "ConEMERGENCY_DESCRIPTION", kNo,
     {"EMERGENCY_DESCRIPTION", "Emerg Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL_PHONE", nullptr, "ConCELL_PHONE", kNo, {"CELL_PHONE", "Cell Phone", kCom, "PHONE"}},
    {"CONTACT", "CELL_UNLISTED", kYOrBlank, "ConCELL_UNLISTED", kNo,
     {"CELL_UNLISTED", "Cell Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL_EXTENSION", nullptr, "ConCELL_EXTENSION", kNo, {"CELL_EXTENSION", "Cell Ext", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL_DESCRIPTION", nullptr, "ConCELL_DESCRIPTION", kNo,
     {"CELL_DESCRIPTION", "Cell Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL2_PHONE", nullptr, "ConCELL2_PHONE", kNo, {"CELL2_PHONE", "Cell Phone 2", kCom, "PHONE"}},
    // The host shows the second cell phone's parts under the first one's names.
    {"CONTACT", "CELL2_UNLISTED", kYOrBlank, "ConCELL2_UNLISTED", kNo,
     {"CELL2_UNLISTED", "Cell Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL2_EXTENSION", nullptr, "ConCELL2_EXTENSION", kNo,
     {"CELL2_EXTENSION", "Cell Ext", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL2_DESCRIPTION", nullptr, "ConCELL2_DESCRIPTION", kNo,
     {"CELL2_DESCRIPTION", "Cell Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK1_PHONE", nullptr, "ConWORK1_PHONE", kNo, {"WORK1_PHONE", "Work Phone", kCom, "PHONE"}},
    {"CONTACT", "WORK1_UNLISTED", kYOrBlank, "ConWORK1_UNLISTED", kNo,
     {"WORK1_UNLISTED", "Work Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK1_EXTENSION", nullptr, "ConWORK1_EXTENSION", kNo,
     {"WORK1_EXTENSION", "Work Ext", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK1_DESCRIPTION", nullptr, "ConWORK1_DESCRIPTION", kNo,
     {"WORK1_DESCRIPTION", "Work Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK2_PHONE", nullptr, "ConWORK2_PHONE", kNo, {"WORK2_PHONE", "Work Phone 2", kCom, "PHONE"}},
    {"CONTACT", "WORK2_UNLISTED", kYOrBlank, "ConWORK2_UNLISTED", kNo,
     {"WORK2_UNLISTED", "Work Unlisted 2", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK2_EXTENSION", nullptr, "ConWORK2_EXTENSION", kNo,
     {"WORK2_EXTENSION", "Work Ext 2", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK2_DESCRIPTION", nullptr, "ConWORK2_DESCRIPTION", kNo,
     {"WORK2_DESCRIPTION", "Work Desc 2", kCom, "NOFORMAT"}},
    {"CONTACT", "FAX_PHONE", nullptr, "ConFAX_PHONE", kNo, {"FAX_PHONE", "Fax", kCom, "PHONE"}},
    {"CONTACT", "FAX_DESCRIPTION", nullptr, "ConFAX_DESCRIPTION", kNo, {"FAX_DESCRIPTION", "Fax Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "EMAIL1", nullptr, "ConEMAIL1", kNo, {"EMAIL1", "Email 1", kCom, "NOFORMAT"}},
    {"CONTACT", "EMAIL2", nullptr, "ConEMAIL2", kNo, {"EMAIL2", "Email 2", kCom, "NOFORMAT"}},
    {"CONTACT", "FK_EDUCATION_LEVEL", Formatter(&ExpEngine::LookupEducationLevelLUT), "ConFK_EDUCATION_LEVEL", kNo,
     {"FK_EDUCATION_LEVEL", "Education", kCom, "NOFORMAT"}},
    // Wednesday before Tuesday, as the host lists them.
    {"CONTACT_LINK", "SAT_PICK_UP", kYN, "ConSAT_PICK_UP", kNo, {"SAT_PICK_UP", "PickUp (Sat)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "SUN_PICK_UP", kYN, "ConSUN_PICK_UP", kNo, {"SUN_PICK_UP", "PickUp (Sun)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "MON_PICK_UP", kYN, "ConMON_PICK_UP", kNo, {"MON_PICK_UP", "PickUp (Mon)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "WED_PICK_UP", kYN, "ConWED_PICK_UP", kNo, {"WED_PICK_UP", "PickUp (Wed)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "TUE_PICK_UP", kYN, "ConTUE_PICK_UP", kNo, {"TUE_PICK_UP", "PickUp (Tue)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "THU_PICK_UP", kYN, "ConTHU_PICK_UP", kNo, {"THU_PICK_UP", "PickUp (Thu)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "FRI_PICK_UP", kYN, "ConFRI_PICK_UP", kNo, {"FRI_PICK_UP", "PickUp (Fri)", kCom, "NOFORMAT"}},
    {"CONTACT_LINK", "CAN_PICK_UP_STUDENT", kYN, "ConPickup", kNo, {}},
    {"CONTACT_LINK", "RELATION_LEGAL", kYN, "ConHasCustody", kNo, {}},
    {"CONTACT_LINK", "RELATION_RESIDES", kYN, "ConLivesWith", kNo, {}},
    {"CONTACT_LINK", "PRIORITY", kInt, "ConCallOrder", kNo, {}},
};

// Student contacts, older layout, with the query-only phone parts at their
// place. Work, fax and beeper numbers go out as stored.
const ColumnSpec kOldContactColumns[] = {
    {"CONTACT_LINK", "STUDENT_ID", nullptr, "ConStdRef", kNo, {}},
    {"CONTACT_LINK", "CONTACT_SEQ_NUMBER", nullptr, "ConKey", kNo, {}},
    {"CONTACT_LINK", "RELATION", nullptr, "ConRelation", kNo, {}},
    {"CONTACT_LINK", "CAN_PICK_UP_STUDENT", nullptr, "ConPickup", kNo, {}},
    {"CONTACT_LINK", "PRIORITY", nullptr, "ConCallOrder", kNo, {}},
    {"CONTACT", "CONTACT_SEQ_NUMBER", nullptr, nullptr, kYes, {}},
    {"CONTACT", "FIRST_NAME", nullptr, "ConFirstName", kNo, {}},
    {"CONTACT", "LAST_NAME", nullptr, "ConLastName", kNo, {}},
    {"CONTACT", "MIDDLE_INIT", nullptr, "ConMiddleName", kNo, {}},
    {"CONTACT", "PREFIX", nullptr, "ConSalutation", kNo, {}},
    {"CONTACT", "SUFFIX", nullptr, "ConSuffix", kNo, {}},
    {"CONTACT", "LANGUAGE_CODE", Formatter(&ExpEngine::LookupLanguageLUT), "ConLanguage", kNo, {}},
    {"CONTACT", "PHONE", Formatter(&ExpEngine::FormatPhone_old), "ConPhone", kNo, {"Phone", "Phone", kCom, "PHONE"}},
    {"CONTACT", "AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "UNLISTED", nullptr, "ConUnlisted", kNo, {"Unlisted", "Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "EXTENSION", nullptr, nullptr, kNo, {}},
    {"CONTACT", "DESCRIPTION", nullptr, "ConPhoneDesc", kNo, {"PhoneDesc", "Phone Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "EMERGENCY_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "EMERGENCY_PHONE", Formatter(&ExpEngine::FormatEmergencyPhone_old), "ConEmergPhone", kNo,
     {"EmergPhone", "Emerg. Phone", kCom, "PHONE"}},
    {"CONTACT", "EMERGENCY_EXTENSION", nullptr, nullptr, kNo, {}},
    // The host's display name carries this spelling.
    {"CONTACT", "EMERGENCY_UNLISTED", nullptr, "ConEmergUnlisted", kNo,
     {"EmergUnlisted", "Eemrg. Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "EMERGENCY_DESCRIPTION", nullptr, "ConEmergDesc", kNo, {"EmergDesc", "Emerg. Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "CELL_PHONE", Formatter(&ExpEngine::FormatCellPhone_old), "ConCellPhone", kNo,
     {"CellPhone", "Cell Phone", kCom, "PHONE"}},
    {"CONTACT", "CELL_EXTENSION", nullptr, nullptr, kNo, {}},
    {"CONTACT", "CELL_UNLISTED", nullptr, "ConCellUnlisted", kNo, {"CellUnlisted", "Cell Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "CELL_DESCRIPTION", nullptr, "ConCellDesc", kNo, {"CellDesc", "Cell Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "BEEPER_NUMBER", nullptr, "ConBeeper", kNo, {"Beeper", "Beeper", kCom, "PHONE"}},
    {"CONTACT", "BEEPER_DESCRIPTION", nullptr, "ConBeeperDesc", kNo, {"BeeperDesc", "Beeper Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK1_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "WORK1_PHONE", nullptr, "ConWork1Phone", kNo, {"Work1Phone", "Work 1 Phone", kCom, "PHONE"}},
    {"CONTACT", "WORK1_UNLISTED", nullptr, "ConWork1Unlisted", kNo,
     {"Work1Unlisted", "Work 1 Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK1_EXTENSION", nullptr, nullptr, kNo, {}},
    {"CONTACT", "WORK1_DESCRIPTION", nullptr, "ConWork1Desc", kNo, {"Work1Desc", "Work 1 Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK2_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "WORK2_PHONE", nullptr, "ConWork2Phone", kNo, {"Work2Phone", "Work 2 Phone", kCom, "PHONE"}},
    {"CONTACT", "WORK2_UNLISTED", nullptr, "ConWork2Unlisted", kNo,
     {"Work2Unlisted", "Work 2 Unlisted", kCom, "NOFORMAT"}},
    {"CONTACT", "WORK2_EXTENSION", nullptr, nullptr, kNo, {}},
    {"CONTACT", "WORK2_DESCRIPTION", nullptr, "ConWork2Desc", kNo, {"Work2Desc", "Work 2 Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "FAX_AREA_CODE", nullptr, nullptr, kNo, {}},
    {"CONTACT", "FAX_PHONE", nullptr, "ConFaxPhone", kNo, {"FaxPhone", "FaxPhone", kCom, "PHONE"}},
    {"CONTACT", "FAX_DESCRIPTION", nullptr, "ConFaxDesc", kNo, {"FaxDesc", "Fax Desc", kCom, "NOFORMAT"}},
    {"CONTACT", "EMAIL1", nullptr, "EMAIL1", kNo, {"Email1", "Email1", kCom, "EMAIL"}},
    {"CONTACT", "EMAIL2", nullptr, "EMAIL2", kNo, {"Email2", "Email2", kCom, "EMAIL"}},
    {"CONTACT", "HEAD_OF_HOUSEHOLD", nullptr, "ConHH", kNo, {"HH", "Head House", kCom, "NOFORMAT"}},
    {"CONTACT", "JOB_TITLE", nullptr, "ConJobTitle", kNo, {"JobTitle", "Job Title", kCom, "NOFORMAT"}},
    // As the data layer gives the date, not in the writer's date format.
    {"CONTACT", "BIRTH_DATE", nullptr, "ConBirthDate", kNo, {}},
    {"CONTACT", "SEX", nullptr, "ConSex", kNo, {}},
    {"CONTACT", "ETHNIC", nullptr, "ConEthnicity", kNo, {}},
    {"CONTACT_LINK", "NOTES", kNoLineBreaks, "ConNote", kNo, {"Note", "Link Notes", kCom, "NOFORMAT"}},
    {"CONTACT", "NOTES", kNoLineBreaks, "ConNote2", kNo, {"Note2", "Notes", kCom, "NOFORMAT"}},
};

// Contact lodging, newer layout: the address line before the district flag.
const ColumnSpec kNewLodgingColumns[] = {
    {"CONTACT_LINK", "FK_STU_BASE", nullptr, "ConStdRef", kYes, {}},
    {"CONTACT_LINK", "PK_ID", nullptr, "ConKey", kYes, {}},
    {"LODGING", "FK_ZIP", Formatter(&ExpEngine::LookupZipCodeLUT), "ConZip", kNo, {}},
    {"LODGING", "FK_ZIP", Formatter(&ExpEngine::LookupZipCityLUT), "ConCity", kNo, {}},
    {"LODGING", "FK_ZIP", Formatter(&ExpEngine::LookupZipStateLUT), "ConState", kNo, {}},
    {"LODGING", "PLUS4", nullptr, nullptr, kNo, {}},
    {"LODGING", "HOUSE_NO", Formatter(&ExpEngine::FormatAddressLine1), "ConAddress1", kNo, {}},
    {"LODGING", "LETTER", nullptr, nullptr, kNo, {}},
    {"LODGING", "DIRECTION", nullptr, nullptr, kNo, {}},
    {"LODGING", "STREET", nullptr, nullptr, kNo, {}},
    {"LODGING", "STREET2", nullptr, nullptr, kNo, {}},
    {"LODGING", "APT", nullptr, nullptr, kNo, {}},
    {"LODGING", "OUT_OF_DISTRICT", nullptr, "ConOUT_OF_DISTRICT", kNo,
     {"OUT_OF_DISTRICT", "Out Of District", kCom, "NOFORMAT"}},
};

// Contact lodging, older layout: the district before the address line.
const ColumnSpec kOldLodgingColumns[] = {
    {"CONTACT_LINK", "STUDENT_ID", nullptr, "ConStdRef", kYes, {}},
    {"CONTACT", "LODGING_SEQ_NUMBER", nullptr, nullptr, kYes, {}},
    {"CONTACT_LINK", "CONTACT_SEQ_NUMBER", nullptr, "ConKey", kYes, {}},
    {"CONTACT", "CONTACT_SEQ_NUMBER", nullptr, nullptr, kYes, {}},
    {"LODGING", "LODGING_SEQ_NUMBER", nullptr, nullptr, kYes, {}},
    {"LODGING", "ZIPCODE", Formatter(&ExpEngine::LookupZipCodeLUT), "ConZip", kNo, {}},
    {"LODGING", "ZIPCODE", Formatter(&ExpEngine::LookupZipCityLUT), "ConCity", kNo, {}},
    {"LODGING", "ZIPCODE", Formatter(&ExpEngine::LookupZipStateLUT), "ConState", kNo, {}},
    {"LODGING", "DISTRICT", nullptr, "ConDistrict", kNo, {"District", "District", kCom, "NOFORMAT"}},
    {"LODGING", "PLUS4", nullptr, nullptr, kNo, {}},
    {"LODGING", "HOUSE_NO", Formatter(&ExpEngine::FormatAddressLine1), "ConAddress1", kNo, {}},
    {"LODGING", "LETTER", nullptr, nullptr, kNo, {}},
    {"LODGING", "DIRECTION", nullptr, nullptr, kNo, {}},
    {"LODGING", "STREET", nullptr, nullptr, kNo, {}},
    {"LODGING", "STREET2", nullptr, nullptr, kNo, {}},
    {"LODGING", "APT", nullptr, nullptr, kNo, {}},
};

// Newer layout: the year chain, then the contact tables with the fields
// that join them, all declared before the columns.
struct NewContactLinks {
    // Filled by DeclareYearChainFields and handed on to MatchYearChain: the struct carries the
    // fields from the declaring step to the step that adds the conditions, with the export's own
    // columns declared in between.
    YearChainFields chain;
    ODBCField* linkContact;  // CONTACT_LINK.FK_CONTACT
    ODBCField* contactKey;   // CONTACT.PK_ID
};

// First of two steps for the newer layout, shared by both files. It adds the tables and declares
// the linking fields but sets no condition, because the conditions need engine.studentKeyField,
// and that field comes from the column table the caller declares next. The caller therefore runs
// this, then AddColumns, then sets studentKeyField, then calls MatchNewContactLinks.
NewContactLinks AddNewContactLinks(ExportPlan& plan, bool withLodging)
{
    AddYearChainTables(plan, "");
    plan.AddTable("CONTACT", "", kYes);
    plan.AddTable("CONTACT_LINK", "", kYes);
    // The contacts file sets no condition on LODGING. Added there without a join, the table would
    // pair every contact line with every lodging: 200 contacts and 150 lodgings would give 30000
    // rows.
    if (withLodging) {
        plan.AddTable("LODGING", "", kYes);
    }
    // Starts without values; the three assignments below fill every member, and a new member needs
    // its own before the return.
    NewContactLinks links;
    links.chain = DeclareYearChainFields(plan, "");
    links.linkContact = plan.AddQueryColumns("CONTACT_LINK", {{"FK_CONTACT", kYes}})[0];
    links.contactKey = plan.AddQueryColumns("CONTACT", {{"PK_ID", kYes}})[0];
    return links;
}

// The links of the run's year and school whose school record is active,
// in student order.
void MatchNewContactLinks(ExpEngine& engine, ExportPlan& plan, const NewContactLinks& links)
{
    // One line comes from each link, not from each person: a parent linked to two students appears
    // twice, with a different ConKey each time, because ConKey is the link's PK_ID.
    plan.Join(links.contactKey, links.linkContact);
    // studentKeyField is an engine member shared by the exports. The caller has to point it at
    // this plan's column first, or the conditions and the order below would use whatever it held
    // before.
    MatchYearChain(engine, plan, links.chain, engine.studentKeyField);
    plan.OrderBy(engine.studentKeyField);
}

// Older layout: the student's school record, declared after the columns in
// the contacts' own order (ACTIVE may be missing), and the conditions from
// the contact on. Not the demographics' link: the contacts take the active
// record as ACTIVE = 'A'.
void MatchOldContactLinks(ExpEngine& engine, ExportPlan& plan)
{
    // Used by index: 0 START_YY, 1 SCHOOL, 2 ACTIVE, 3 STUDENT_ID. Both callers add the alias
    // stuSchool, and have to do so before calling.
    const auto school = plan.AddQueryColumns(
        "stuSchool", {{"START_YY", kYes}, {"SCHOOL", kYes}, {"ACTIVE", kNo}, {"STUDENT_ID", kYes}});
    // Works only after the caller has declared its columns. Both older column tables list
    // CONTACT_SEQ_NUMBER for CONTACT as well as for CONTACT_LINK; the CONTACT row gives no output
    // column and looks idle there, but this join depends on it.
    plan.Join(plan.Field("CONTACT", "CONTACT_SEQ_NUMBER"), plan.Field("CONTACT_LINK", "CONTACT_SEQ_NUMBER"));
    plan.Join(engine.studentKeyField, school[3]);
    // Year and school narrow down the student's school records. Without the year, a student with
    // records for three years would get each contact three times.
    plan.Match(school[0], engine.schoolYear);
    plan.Match(school[1], engine.schoolNumber);
    // The status is given with its SQL quotes. One status is accepted here, where the bus export
    // takes a whole list.
    plan.Match(school[2], "'A'");
}

}  // namespace

// Each layout branch adds its tables, declares its columns, points the engine's field references
// at them and sets the conditions, in that order. The references are how the formatters named in
// the column tables reach other fields of the same row, so a composed column needs both its row in
// the table and its references here. Both branches end in the one filtered write.
void ExpEngine::CreateStudentContacts()
{
    ExportPlan plan(*this, "Student Contacts", "StudentCon.tef");
    if (IsNewLayout("ExpEngine::CreateStudentContacts")) {
        const NewContactLinks links = AddNewContactLinks(plan, false);
        plan.AddColumns(kNewContactColumns);
        studentKeyField = plan.Field("CONTACT_LINK", "FK_STU_BASE");
        // These point at the second person's name parts, not at the contact's own name.
        // FormatFullName stands on the FIRST_NAME2 row and gives ConOtherName; the other four
        // parts are query-only rows, there just to be read. PREFIX, FIRST_NAME and the rest of the
        // first person's name are written as separate columns and need no reference.
        prefixNameField = plan.Field("CONTACT", "PREFIX2");
        firstNameField = plan.Field("CONTACT", "FIRST_NAME2");
        middleNameField = plan.Field("CONTACT", "MIDDLE_INIT2");
        lastNameField = plan.Field("CONTACT", "LAST_NAME2");
        suffixNameField = plan.Field("CONTACT", "SUFFIX2");
        // Comes last in the branch: it uses studentKeyField and also sets the order, so no OrderBy
        // is needed here.
        MatchNewContactLinks(*this, plan, links);
    } else {
        plan.AddTable("STU_SCH", "stuSchool", kYes);
        plan.AddTable("CONTACT", "", kYes);
        plan.AddTable("CONTACT_LINK", "", kYes);
        plan.AddColumns(kOldContactColumns);
        studentKeyField = plan.Field("CONTACT_LINK", "STUDENT_ID");
        // The main phone gets references for its area code and extension; the number is the PHONE
        // field on which FormatPhone_old itself stands. The emergency and cell groups below have a
        // reference for the number as well.
        areaCodeField = plan.Field("CONTACT", "AREA_CODE");
        extensionField = plan.Field("CONTACT", "EXTENSION");
        // CreateStaff points the same six references at PHONE1 and PHONE2 of the staff table. They
        // have to be set again here before the write, or the emergency and cell columns would be
        // composed from fields of another plan.
        emergencyAreaCodeField = plan.Field("CONTACT", "EMERGENCY_AREA_CODE");
        emergencyPhoneField = plan.Field("CONTACT", "EMERGENCY_PHONE");
        emergencyExtensionField = plan.Field("CONTACT", "EMERGENCY_EXTENSION");
        cellAreaCodeField = plan.Field("CONTACT", "CELL_AREA_CODE");
        cellPhoneField = plan.Field("CONTACT", "CELL_PHONE");
        cellExtensionField = plan.Field("CONTACT", "CELL_EXTENSION");
        MatchOldContactLinks(*this, plan);
        // Set here and not in MatchOldContactLinks, because the lodging export shares that method
        // and goes without an order.
        plan.OrderBy(studentKeyField);
    }
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

// Uses the same keys and the same link conditions as the contacts file, so that a line here finds
// its contact line by ConStdRef and ConKey. The extra part is the LODGING table, joined through
// the contact. Both layouts name that table and its address fields alike, which lets the
// references after the branches serve both.
void ExpEngine::CreateStudentContactLodging()
{
    ExportPlan plan(*this, "Student Contact Lodging", "StudentCon2.tef");
    if (IsNewLayout("ExpEngine::CreateStudentContactLodging")) {
        const NewContactLinks links = AddNewContactLinks(plan, true);
        // FK_LODGING and PK_ID are the two ends of the lodging join. They can be declared because
        // AddNewContactLinks was called with true; with false there would be no LODGING table to
        // declare a field on.
        ODBCField* contactLodging = plan.AddQueryColumns("CONTACT", {{"FK_LODGING", kYes}})[0];
        ODBCField* lodgingKey = plan.AddQueryColumns("LODGING", {{"PK_ID", kYes}})[0];
        plan.AddColumns(kNewLodgingColumns);
        studentKeyField = plan.Field("CONTACT_LINK", "FK_STU_BASE");
        plan.Join(lodgingKey, contactLodging);
        MatchNewContactLinks(*this, plan, links);
    } else {
        plan.AddTable("STU_SCH", "stuSchool", kYes);
        plan.AddTable("CONTACT", "", kYes);
        plan.AddTable("LODGING", "", kYes);
        plan.AddTable("CONTACT_LINK", "", kYes);
        plan.AddColumns(kOldLodgingColumns);
        studentKeyField = plan.Field("CONTACT_LINK", "STUDENT_ID");
        // The older layout joins on LODGING_SEQ_NUMBER, which the column table declares for both
        // sides as query-only rows. The remaining joins are added by the shared method below.
        plan.Join(plan.Field("LODGING", "LODGING_SEQ_NUMBER"), plan.Field("CONTACT", "LODGING_SEQ_NUMBER"));
        // No order term: the lines come as the database returns them.
        MatchOldContactLinks(*this, plan);
    }
    // Seven references for the formatters that run during the write, so they have to be set before
    // it. FormatAddressLine1 reads six of them, all but plus4Field. Both lodging tables declare
    // these fields, as query-only rows except HOUSE_NO, which carries the formatter and the
    // ConAddress1 column.
    plus4Field = plan.Field("LODGING", "PLUS4");
    houseNoField = plan.Field("LODGING", "HOUSE_NO");
    letterField = plan.Field("LODGING", "LETTER");
    directionField = plan.Field("LODGING", "DIRECTION");
    streetField = plan.Field("LODGING", "STREET");
    street2Field = plan.Field("LODGING", "STREET2");
    aptField = plan.Field("LODGING", "APT");
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

// Builds ConAddress1 from six fields of the current row, adding one piece at a time to the line so
// far. House number 12, letter B, direction N, street Main St, second line Rear and apartment 4
// give 12 B N Main St, Rear, apt 4. JoinNonEmpty gets the separator as its own argument and so can
// leave it out beside an empty part.
XString ExpEngine::FormatAddressLine1()
{
    // The house number is read through houseNoField although this formatter stands on HOUSE_NO
    // itself, so the method works only once CreateStudentContactLodging has set the references.
    XString line = JoinNonEmpty(GetFieldString(houseNoField), " ", GetFieldString(letterField));
    line = JoinNonEmpty(line, " ", GetFieldString(directionField));
    line = JoinNonEmpty(line, " ", GetFieldString(streetField));
    // The separator changes from a blank to a comma here, because the second street line is a part
    // of its own: 12 B N Main St becomes 12 B N Main St, Rear.
    line = JoinNonEmpty(line, ", ", GetFieldString(street2Field));
    // The word apt is part of the separator, not of the field, so that it goes with an apartment
    // number and is not written for its own sake.
    return JoinNonEmpty(line, ", apt ", GetFieldString(aptField));
}
