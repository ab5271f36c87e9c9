// ExpEngine's discipline referrals: the referral data of the school's
// incidents (ConductDisciplineReferral.tef), the school's referrals of the
// year as conduct outcomes (DiscReferrals.tef), and the students
// (DiscRefStudents.tef) and infraction types (DiscRefInfractions.tef) they
// concern.
#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// Order is the host's column order; the incident key comes first.
const ColumnSpec kIncidentReferralColumns[] = {
    {"DISCIPLINE_REFERRAL", "FK_STAFF", nullptr, "CndInReferrerStaffRef", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_STATUS", nullptr, "CndInREFERRAL_STATUS", kNo,
     {"REFERRAL_STATUS", "Ref. Status", "#customcndinfield", "NOFORMAT"}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_DATE", kDate, "CndInReferralDate", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_TIME", nullptr, "CndInReferralTime", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_NOTES", Formatter(&DataAccessBase::FormatNoLineBreaks), "CndInREFERRAL_NOTES",
     kNo, {"REFERRAL_NOTES", "Ref. Notes", "#customcndinfield", "NOFORMAT"}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_NUMBER", kInt, "CndInREFERRAL_NUMBER", kNo,
     {"REFERRAL_NUMBER", "Ref. Number", "#customcndinfield", "NOFORMAT"}},
};

// The incident side declares "REFERRAL_STATUS" first in a run; the host
// keeps that declaration and this column keeps only its header name.
const ColumnSpec kReferralColumns[] = {
    {"DISCIPLINE_REFERRAL", "PK_ID", nullptr, "CndOutKey", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_NUMBER", kInt, "CndOutCode", kNo, {}},
    {"DISCIPLINE_REFERRAL", "FK_STAFF", nullptr, "CndOutRefereeStaffRef", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_STATUS", nullptr, "CndOutREFERRAL_STATUS", kNo,
     {"REFERRAL_STATUS", "Status", "#customcndoutfield", "NOFORMAT"}},
    {"DISCIPLINE_REFERRAL", "FK_INCIDENT_LOCATION", Formatter(&ExpEngine::LookupIncidentLocationLUT), "CndOutRoomRef",
     kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_NOTES", nullptr, "CndOutNote", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_DATE", kDate, "CndOutStartDate", kNo, {}},
    {"DISCIPLINE_REFERRAL", "REFERRAL_TIME", nullptr, "CndOutStartTime", kNo, {}},
};

const ColumnSpec kReferralInfractionColumns[] = {
    {"DISCIPLINE_REFERRAL_INFRA", "FK_DISCIPLINE_REFERRAL", nullptr, "CndOutKey", kNo, {}},
    {"DISCIPLINE_REFERRAL_INFRA", "FK_INFRACTION", nullptr, "CndOutInRef", kNo, {}},
};

}  // namespace

void ExpEngine::CreateIncidentDisciplineReferral()
{
    ExportPlan plan(*this, "Discipline Referral", "ConductDisciplineReferral.tef");
    plan.AddTable("INCIDENT", "", kYes);
    plan.AddTable("DISCIPLINE_REFERRAL", "", kYes);
    plan.AddColumn({"INCIDENT", "PK_ID", nullptr, "CndInKey", kYes, {}});
    ODBCField* incidentReferral = plan.AddQueryColumns("INCIDENT", {{"FK_DISCIPLINE_REFERRAL", kYes}})[0];
    const auto referral =
        plan.AddQueryColumns("DISCIPLINE_REFERRAL", {{"PK_ID", kYes}, {"FK_SCHOOL", kYes}, {"YEAR", kYes}});
    const auto incident = plan.AddQueryColumns("INCIDENT", {{"YEAR", kYes}, {"FK_SCHOOL", kYes}});
    // One join on all three pairs: the bracket the first term opens at
    // level 1 closes with the third at level 0.
    const ODBCConjunction kAnd("AND");
    const ODBCOperator kEquals("=");
    AddCondition(incidentReferral, referral[0], kAnd, kEquals, 1);
    AddCondition(incident[0], referral[2], kAnd, kEquals, 1);
    AddCondition(incident[1], referral[1], kAnd, kEquals, 0);
    plan.Match(incident[0], schoolYear);
    plan.Match(incident[1], schoolKey);
    plan.AddColumns(kIncidentReferralColumns);
    plan.Write(nullptr);
}

void ExpEngine::CreateDISCIPLINE_REFERRAL()
{
    ExportPlan plan(*this, "Discipline Referral", "DiscReferrals.tef");
    plan.AddTable("DISCIPLINE_REFERRAL", "", kYes);
    plan.AddColumns(kReferralColumns);
    plan.AddQueryColumns("DISCIPLINE_REFERRAL",
                         {{"FK_SCHOOL", kYes, RunValue::SchoolKey}, {"YEAR", kYes, RunValue::SchoolYear}});
    plan.Write(nullptr);
}

void ExpEngine::CreateDISCIPLINE_REFERRAL_STU()
{
    ExportPlan plan(*this, "Discipline Referral Students", "DiscRefStudents.tef");
    plan.AddTable("DISCIPLINE_REFERRAL_STU", "", kYes);
    studentKeyField = plan.AddColumn({"DISCIPLINE_REFERRAL_STU", "FK_STU_BASE", nullptr, "CndOutStdRef", kYes, {}});
    plan.OrderBy(studentKeyField);
    plan.AddColumn({"DISCIPLINE_REFERRAL_STU", "FK_DISCIPLINE_REFERRAL", nullptr, "CndOutKey", kNo, {}});
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

void ExpEngine::CreateDISCIPLINE_REFERRAL_INFRA()
{
    ExportPlan plan(*this, "Discipline Infraction Referrals", "DiscRefInfractions.tef");
    plan.AddTable("DISCIPLINE_REFERRAL_INFRA", "", kYes);
    plan.AddColumns(kReferralInfractionColumns);
    // No school or year in the table: every referral's infractions.
    plan.Write(nullptr);
}
