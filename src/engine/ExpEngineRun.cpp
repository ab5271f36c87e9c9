// ExpEngine: the run. It validates the school, finds the school year and its
// dates, starts the writer, connects, builds the lookups, writes the import
// set step by step and then the changed attendance, and ends the run.
#include "engine/ExpEngine.h"

#include <QString>

#include "dataaccess/SISPickList.h"
#include "utility/LUTEntry.h"
#include "utility/StopRequest.h"
#include "utility/XException.h"
#include "utility/XTextFile.h"
#include "utility/XVector.h"
#include "writer/QStringToXString.h"

namespace {

const char kExecute[] = "ExpEngine::Execute";

// Which layout an import step runs on.
enum class Layouts { Both, NewOnly, OldOnly };

// One step of the import set, in the host's order. A guarded step that
// fails for what the source refuses (XSourceRefused: a missing table or
// field, a rejected query) is logged as "Problem <name>, skipping..." and
// the run goes on; an unguarded one ends the run, and so does any step that
// fails in any other way (a lost connection, a failed read of the source, a
// file it could not write, a failed allocation).
struct ImportStep {
    const char* name;
    void (*run)(ExpEngine& engine);
    bool guarded;
    Layouts layouts;
};

const ImportStep kImportSteps[] = {
    {"CreateBellSchedule", [](ExpEngine& e) { e.CreateBellSchedule(true); }, false, Layouts::Both},
    {"CreateRooms", [](ExpEngine& e) { e.CreateRooms(); }, false, Layouts::Both},
    {"CreateTerms", [](ExpEngine& e) { e.CreateTerms(); }, false, Layouts::Both},
    {"CreatePeriods", [](ExpEngine& e) { e.CreatePeriods(); }, false, Layouts::Both},
    {"CreateSchoolCalendar", [](ExpEngine& e) { e.CreateSchoolCalendar(true); }, false, Layouts::Both},
    {"CreateStudentBase", [](ExpEngine& e) { e.CreateStudentBase(); }, false, Layouts::Both},
    {"CreateStudentCustomFields",
     [](ExpEngine& e) {
         if (e.customFieldsEnabled) {
             e.CreateStudentCustomFields();
         } else {
             e.Log(5, "Skipping Student Demographics: Custom...", kExecute);
         }
     },
     false, Layouts::Both},
    {"CreateStudentActivities", [](ExpEngine& e) { e.CreateStudentActivities(); }, false, Layouts::Both},
    {"CreateStudentEnrollment", [](ExpEngine& e) { e.CreateStudentEnrollment(); }, true, Layouts::Both},
    {"CreateStudentSpecialEd", [](ExpEngine& e) { e.CreateStudentSpecialEd(); }, true, Layouts::Both},
    {"CreateStudentAlert", [](ExpEngine& e) { e.CreateStudentAlert(); }, true, Layouts::Both},
    {"CreateStudentMedAlerts", [](ExpEngine& e) { e.CreateStudentMedAlerts(); }, false, Layouts::NewOnly},
    {"CreateStudentDoctor", [](ExpEngine& e) { e.CreateStudentDoctor(); }, false, Layouts::NewOnly},
    {"CreateStudentOptometrist", [](ExpEngine& e) { e.CreateStudentOptometrist(); }, false, Layouts::NewOnly},
    {"CreateStudentDentist", [](ExpEngine& e) { e.CreateStudentDentist(); }, false, Layouts::NewOnly},
    {"CreateStudentHospital", [](ExpEngine& e) { e.CreateStudentHospital(); }, false, Layouts::NewOnly},
    {"CreateStudentMedAlert_old", [](ExpEngine& e) { e.CreateStudentMedAlert_old(); }, false, Layouts::OldOnly},
    {"CreateStudentMedNotes_old", [](ExpEngine& e) { e.CreateStudentMedNotes_old(); }, false, Layouts::OldOnly},
    {"CreateStudentDentist_old", [](ExpEngine& e) { e.CreateStudentDentist_old(); }, false, Layouts::OldOnly},
    {"CreateStudentEyeDoctor_old", [](ExpEngine& e) { e.CreateStudentEyeDoctor_old(); }, false, Layouts::OldOnly},
    {"CreateStudentContacts", [](ExpEngine& e) { e.CreateStudentContacts(); }, false, Layouts::Both},
    {"CreateStudentContactLodging", [](ExpEngine& e) { e.CreateStudentContactLodging(); }, false, Layouts::Both},
    {"CreateSectionSchedules", [](ExpEngine& e) { e.CreateSectionSchedules(); }, true, Layouts::Both},
    {"CreateStaff", [](ExpEngine& e) { e.CreateStaff(); }, false, Layouts::Both},
    {"CreateStaffAssignment", [](ExpEngine& e) { e.CreateStaffAssignment(); }, false, Layouts::Both},
    {"CreateSECTION", [](ExpEngine& e) { e.CreateSECTION(); }, true, Layouts::Both},
    {"CreateCOURSE", [](ExpEngine& e) { e.CreateCOURSE(); }, true, Layouts::Both},
    {"CreateSTU_SCHEDULE", [](ExpEngine& e) { e.CreateSTU_SCHEDULE(); }, true, Layouts::Both},
    {"CreateSectionCalendar", [](ExpEngine& e) { e.CreateSectionCalendar(); }, true, Layouts::Both},
    {"CreateAttCodes", [](ExpEngine& e) { e.CreateAttCodes(true); }, true, Layouts::Both},
    {"CreateReasonCodes", [](ExpEngine& e) { e.CreateReasonCodes(true); }, true, Layouts::Both},
    {"CreateSTU_MEDICATION", [](ExpEngine& e) { e.CreateSTU_MEDICATION(); }, true, Layouts::Both},
    {"CreateSTU_PHYSICAL", [](ExpEngine& e) { e.CreateSTU_PHYSICAL(); }, true, Layouts::Both},
    {"CreateIncidentNotes", [](ExpEngine& e) { e.CreateIncidentNotes(); }, true, Layouts::Both},
    {"CreateINCIDENT", [](ExpEngine& e) { e.CreateINCIDENT(); }, true, Layouts::Both},
    {"CreateSTU_INCIDENT", [](ExpEngine& e) { e.CreateSTU_INCIDENT(); }, true, Layouts::Both},
    {"CreateIncidentDisciplineReferral", [](ExpEngine& e) { e.CreateIncidentDisciplineReferral(); }, true,
     Layouts::Both},
    {"CreateSTU_INFRACTION", [](ExpEngine& e) { e.CreateSTU_INFRACTION(); }, true, Layouts::Both},
    {"CreateCutCodes", [](ExpEngine& e) { e.CreateCutCodes(); }, true, Layouts::Both},
    {"CreateStuBusIn", [](ExpEngine& e) { e.CreateStuBusIn(); }, true, Layouts::Both},
    {"CreateStuBusOut", [](ExpEngine& e) { e.CreateStuBusOut(); }, true, Layouts::Both},
    {"CreateStuGrades", [](ExpEngine& e) { e.CreateStuGrades(); }, true, Layouts::Both},
    {"CreateStuGradeComments", [](ExpEngine& e) { e.CreateStuGradeComments(); }, true, Layouts::Both},
    {"CreateIMMUNIZATION", [](ExpEngine& e) { e.CreateIMMUNIZATION(); }, true, Layouts::Both},
    {"CreateSTU_IMMUNIZATION", [](ExpEngine& e) { e.CreateSTU_IMMUNIZATION(); }, true, Layouts::Both},
    {"CreateDISCIPLINE_REFERRAL_INFRA", [](ExpEngine& e) { e.CreateDISCIPLINE_REFERRAL_INFRA(); }, true, Layouts::Both},
    {"CreateDISCIPLINE_REFERRAL_STU", [](ExpEngine& e) { e.CreateDISCIPLINE_REFERRAL_STU(); }, true, Layouts::Both},
    {"CreateDISCIPLINE_REFERRAL", [](ExpEngine& e) { e.CreateDISCIPLINE_REFERRAL(); }, true, Layouts::Both},
    {"CreateFOOD_STATUS", [](ExpEngine& e) { e.CreateFOOD_STATUS(); }, true, Layouts::Both},
    {"CreateStudentLunchCodes", [](ExpEngine& e) { e.CreateStudentLunchCodes(); }, true, Layouts::Both},
};

// The pick list the validation fills as a by-product; its records go with it.
class SchoolListScope {
public:
    SchoolListScope() : list(5, CompareByText) {}
    ~SchoolListScope() { DeleteSchoolListEntries(&list); }
    SchoolListScope(const SchoolListScope&) = delete;
    SchoolListScope& operator=(const SchoolListScope&) = delete;

    XVector list;
};

}  // namespace

bool ExpEngine::Run(ValuesMap values, int extractMask)
{
    const auto setting = [&values](const char* key) {
        return QStringToXString(values.value(QString::fromLatin1(key)));
    };
    user = setting("user");
    password = setting("pwd");
    dsn = setting("dsn");
    XDate::Parse(XDateFormat(dateFormat_.CStr()), setting("inactivedate").CStr(), inactiveDate_);
    schoolNumber_ = setting("school");
    const XString prefix = setting("prefix");
    const bool daily = setting("filterdaily") == "true";
    const bool period = setting("filterperiod") == "true";

    SchoolListScope schools;
    if (!LoadSchoolList(&schools.list, dsn, user, password, schoolNumber_, prefix)) {
        LogFailure(5, "Failed to validate the School Number.", kExecute, ValidationFailure());
        return false;
    }
    const XString year = GetSchoolYearForToday();
    if (year.Length() == 0) {
        LogFailure(3, "Failed to get the School Year, failing", kExecute, SchoolYearFailure());
        return false;
    }
    schoolYear_ = year.SingleQuoted();
    if (!SetSchoolStartEndDates()) {
        Log(3, "Failed to set the School start end dates", kExecute);
    }

    Log(9, XString("Execute: UserName: ") + user, kExecute);
    Log(9, XString("Execute: DSN: ") + dsn, kExecute);
    Log(9, XString("Execute: InactiveDate: ") + inactiveDate_.Format(dateFormat_), kExecute);
    Log(7, XString("Execute: Including Daily Attendance: ") + (daily ? "Yes" : "No"), kExecute);
    Log(7, XString("Execute: Including Period Attendance: ") + (period ? "Yes" : "No"), kExecute);
    Log(7, XString("Execute: School Year: ") + schoolYear_, kExecute);
    Log(7, XString("Execute: School Number: ") + schoolNumber_, kExecute);
    Log(7, XString("Execute: School Start Date is ") + schoolStartDate.Format(dateFormat_), kExecute);
    Log(7, XString("Execute: School End Date is ") + schoolEndDate.Format(dateFormat_), kExecute);
    Log(7, XString("Execute: Version is ") + schemaVersion, kExecute);

    const XString connection = BuildConnectionString(dsn, user.CStr(), password.CStr());
    StartWriter();
    keepConnected = false;
    Connect(connection);
    BuildLUTs();
    if (!IncludedStudentsBuilt()) {
        // Without the run's students every student file would be empty.
        LogFailure(3, "The students of the school could not be read, failing", kExecute);
        return false;
    }

    if ((extractMask & 1) != 0) {
        StartImport();
        const Layouts layout = schemaVersion == "new_1" ? Layouts::NewOnly
                               : schemaVersion == "old_1" ? Layouts::OldOnly
                                                           : Layouts::Both;
        for (const ImportStep& step : kImportSteps) {
            if (step.layouts != Layouts::Both && step.layouts != layout) {
                continue;
            }
            // Outside the guard: a stopped run ends here, not as a skipped step.
            ThrowIfStopRequested();
            KeepTheFolder();
            if (!step.guarded) {
                step.run(*this);
                continue;
            }
            try {
                step.run(*this);
            } catch (const XSourceRefused&) {
                // The step's own layer logged why. Anything else is no table
                // the school lacks: a file left out would tell the host the
                // school has none of it.
                Log(7, XString("Problem ") + step.name + ", skipping...", kExecute);
            }
        }
        FinishImport();
    }

    if ((extractMask & 2) != 0 && schemaVersion == "new_1") {
        KeepTheFolder();
        XTextFile updateFile("", '\t', "", "");
        StartUpdate(&updateFile);
        // A step that fails fails the run: nothing is exported, and nothing
        // the fills read is kept (the publication's Abandon rolls it back).
        if (daily) {
            CreateStudentDailyAttendance(schoolStartDate, schoolEndDate);
        } else {
            Log(5, "Skipping Student Daily Attendance...", kExecute);
        }
        if (period) {
            CreateStudentPeriodAttendance(schoolStartDate, schoolEndDate);
        } else {
            Log(5, "Skipping Student Period Attendance...", kExecute);
        }
        Log(7, XString("Finished Creating Attendance at: ") + StampNow(), kExecute);
        if (daily || period) {
            ExportAllCachedAttendance();
        }
        FinishUpdate();
    }

    FinishExport();
    return true;
}
