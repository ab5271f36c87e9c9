// ExpEngine: the attendance vocabulary of the import set: attendance, reason
// and cut codes, with the lookups the attendance readers translate through.
#include "engine/ExpEngine.h"

#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExportPlan.h"

namespace {

// Writes the attendance, reason and cut code files, and fills the lookups that turn the keys in
// attendance records into codes. Each method picks the column list of the layout in use, adds the
// conditions that select its rows, and then writes the file or, for a lookup-only call, ends the
// plan without one. Attendance and reason codes fill their lookup before that last step, so both
// kinds of call leave it filled. Cut codes have no lookup and are always written.
const ValueFormatter kExcused = Formatter(&ExpEngine::ExcusedFromLegality);

// Order is the host's column order.
const ColumnSpec kNewAttendanceCodes[] = {
    {"ATTENDANCE_CODE", "ATTENDANCE_CODE", kText, "AttCodeKey", kYes, {}},
    {"ATTENDANCE_CODE", "ATTENDANCE_CODE_DESC", kText, "AttCodeName", kNo, {}},
    {"ATTENDANCE_CODE", "LEGALITY", kExcused, "AttCodeExcused", kNo, {}},
    {"ATTENDANCE_CODE", "DAYS_ABSENT", kInt, "AttCodeAbs", kNo, {}},
    {"ATTENDANCE_CODE", "DAYS_TARDY", kInt, "AttCodeTardy", kNo, {}},
};

// The first entry of each row is the alias given to AddTable, not the table name ATCODE. The
// output names must stay equal to those of the newer layout, as both fill the same file.
const ColumnSpec kOldAttendanceCodes[] = {
    {"attcode", "ATCODE", kText, "AttCodeKey", kYes, {}},
    {"attcode", "ATCODE_DESC", kText, "AttCodeName", kNo, {}},
    {"attcode", "LEGALITY", kExcused, "AttCodeExcused", kNo, {}},
    {"attcode", "DAYS_ABS", kInt, "AttCodeAbs", kNo, {}},
    {"attcode", "DAYS_TDY", kInt, "AttCodeTardy", kNo, {}},
};

const ColumnSpec kNewReasonCodes[] = {
    {"REASON_CODE", "REASON_CODE", kText, "AttReasonKey", kYes, {}},
    {"REASON_CODE", "REASON_CODE_DESC", kText, "AttReasonName", kYes, {}},
};

const ColumnSpec kOldReasonCodes[] = {
    {"REAS_504", "REASON_CODE", kText, "AttReasonKey", kYes, {}},
    {"REAS_504", "REASON_DESC", kText, "AttReasonName", kNo, {}},
};

// The table's key is the output key here, because period attendance refers to cut codes by that
// key. The older list has no such column.
const ColumnSpec kNewCutCodes[] = {
    {"CUT_CODE", "CUT_CODE", kText, "AttCode", kNo, {}},
    {"CUT_CODE", "PK_ID", kText, "AttCodeKey", kYes, {}},
    {"CUT_CODE", "CUT_CODE_DESC", kText, "AttCodeName", kNo, {}},
    {"CUT_CODE", "LEGALITY", kExcused, "AttCodeExcused", kNo, {}},
    {"CUT_CODE", "DAYS_ABSENT", kInt, "AttCodeAbs", kNo, {}},
    {"CUT_CODE", "DAYS_TARDY", kInt, "AttCodeTardy", kNo, {}},
};

const ColumnSpec kOldCutCodes[] = {
    {"cut", "CUT_CODE", kText, "AttCode", kNo, {}},
    {"cut", "CUT_CODE_DESC", kText, "AttCodeName", kNo, {}},
    {"cut", "LEGALITY", kExcused, "AttCodeExcused", kNo, {}},
    {"cut", "DAYS_ABS", kInt, "AttCodeAbs", kNo, {}},
    {"cut", "DAYS_TDY", kInt, "AttCodeTardy", kNo, {}},
};

}  // namespace

void ExpEngine::CreateAttCodes(bool write)
{
    ExportPlan plan(*this, "Attendance Code LUT", "AttCodes.tef");
    if (IsNewLayout("ExpEngine::CreateAttCodes")) {
        plan.AddTable("ATTENDANCE_CODE", "", kYes);
        plan.AddColumns(kNewAttendanceCodes);
        const auto f = plan.AddQueryColumns("ATTENDANCE_CODE", {{"PK_ID", kYes},
                                                               {"FK_SCHOOL", kYes, RunValue::SchoolKey},
                                                               {"YEAR", kYes, RunValue::SchoolYear}});
        // The older layout's codes are their own keys: no lookup to fill.
        FillDescriptionTable(plan, attendanceCodeLUT, f[0], nullptr, plan.Field("ATTENDANCE_CODE", "ATTENDANCE_CODE"));
    } else {
        plan.AddTable("ATCODE", "attcode", kYes);
        plan.AddColumns(kOldAttendanceCodes);
        // Every code not marked inactive: 'Y' marks it, NULL or anything
        // else does not.
        ODBCField* inactive = plan.AddQueryColumns("attcode", {{"INACTIVE_ATCODE", kYes}})[0];
        // In SQL a comparison with NULL is not true, so the first condition alone would drop codes
        // whose flag was not set. N passes the first, NULL the second, Y neither. The OR continues
        // the condition before it, so the two must stay together and in this order.
        AddCondition(inactive, ODBCConjunction("AND"), ODBCOperator("<>"), ODBCValue("'Y'"), 1);
        AddCondition(inactive, ODBCConjunction("OR"), ODBCOperator("IS"), ODBCValue("NULL"), 0);
    }
    if (write) {
        plan.Write(nullptr);
    } else {
        plan.EndLookupOnly();
    }
}

void ExpEngine::CreateReasonCodes(bool write)
{
    ExportPlan plan(*this, "Reason Code LUT", "ReasonCodes.tef");
    ODBCField* key = nullptr;
    ODBCField* code = nullptr;
    if (IsNewLayout("ExpEngine::CreateReasonCodes")) {
        plan.AddTable("REASON_CODE", "", kYes);
        plan.AddColumns(kNewReasonCodes);
        key = plan.AddQueryColumns("REASON_CODE", {{"PK_ID", kYes},
                                                  {"FK_SCHOOL", kYes, RunValue::SchoolKey},
                                                  {"YEAR", kYes, RunValue::SchoolYear}})[0];
        code = plan.Field("REASON_CODE", "REASON_CODE");
    } else {
        plan.AddTable("REAS_504", "", kYes);
        plan.AddColumns(kOldReasonCodes);
        key = plan.Field("REAS_504", "REASON_CODE");
    }
    // The code stays null in the older layout, where the key is the code: there ILL maps to ILL,
    // while in the newer one key 12 with code ILL maps 12 to ILL. A row with a key but an empty
    // code maps to its own key. Entries in either layout also keep the attendance readers from
    // reading the table again.
    plan.ForEachRecord([&] {
        const XString keyText = GetFieldString(key);
        if (keyText.Length() == 0) {
            return;
        }
        const XString codeText = code != nullptr ? GetFieldString(code) : XString();
        reasonCodeLUT.Add(keyText, codeText.Length() != 0 ? codeText : keyText);
    });
    if (write) {
        plan.Write(nullptr);
    } else {
        plan.EndLookupOnly();
    }
}

void ExpEngine::CreateCutCodes()
{
    ExportPlan plan(*this, "CUT_CODE LUT", "CutCodes.tef");
    // Follows the alias of the chosen layout, so that the sort column below is found under the
    // right name.
    const char* table = "CUT_CODE";
    if (IsNewLayout("ExpEngine::CreateCutCodes")) {
        plan.AddTable("CUT_CODE", "", kYes);
        plan.AddColumns(kNewCutCodes);
        plan.AddQueryColumns("CUT_CODE",
                             {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    } else {
        table = "cut";
        plan.AddTable("CUT_REAS", "cut", kYes);
        plan.AddColumns(kOldCutCodes);
        // The older table is limited by school number alone, without a year.
        plan.AddQueryColumns("cut", {{"SCHOOL", kYes, RunValue::SchoolNumber}});
    }
    plan.OrderBy(plan.Field(table, "CUT_CODE"));
    plan.Write(nullptr);
}
