// ExpEngine's terms: Terms.tef, filling the term lookup (term id to term key)
// that the section meetings read. The dates come from the term's segment
// flags through the semester-date lookups; only the older layout has flags
// the plan can read.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// The newer layout's ALL_SEGMENTS feeds no segment reference: its dates are
// always empty.
const ColumnSpec kNewTermColumns[] = {
    {"sem", "SEMESTER", nullptr, "TermKey", kNo, {}},
    {"sem", "ALL_SEGMENTS", Formatter(&ExpEngine::TermStartFromSegments), "TermStartDate", kYes, {}},
    {"sem", "ALL_SEGMENTS", Formatter(&ExpEngine::TermEndFromSegments), "TermEndDate", kYes, {}},
    {"sem", "PK_ID", nullptr, "TermID", kYes, {}},
    {"sem", "YEAR", nullptr, "Year", kYes, {}},
};

const ColumnSpec kOldTermColumns[] = {
    {"sem", "SEMESTER", nullptr, "TermKey", kNo, {}},
    {"sem", "SEM_CODE", nullptr, "TermCode", kNo, {}},
};

const char* const kLaterSegmentFlags[] = {"S3_CD", "S4_CD", "S5_CD", "S6_CD", "S7_CD",
                                          "S8_CD", "S9_CD", "S10_CD", "S11_CD", "S12_CD"};

}  // namespace

void ExpEngine::CreateTerms()
{
    ExportPlan plan(*this, "Terms", "Terms.tef");
    if (plan.AddTable("SEMESTER", "sem", kNo) == nullptr) {
        plan.End();
        return;
    }
    if (IsNewLayout("ExpEngine::CreateTerms")) {
        plan.AddQueryColumns("sem", {{"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        plan.AddColumns(kNewTermColumns);
        termKeyField = plan.Field("sem", "SEMESTER");
        termIdField = plan.Field("sem", "PK_ID");
        plan.Match(plan.Field("sem", "YEAR"), schoolYear);
    } else {
        plan.AddColumns(kOldTermColumns);
        // S1_CD and S2_CD carry the two date columns; all twelve flags feed
        // the date formatters.
        termSegmentFields[0] =
            plan.AddColumn({"sem", "S1_CD", Formatter(&ExpEngine::TermStartFromSegments), "TermStartDate", kNo, {}});
        termSegmentFields[1] =
            plan.AddColumn({"sem", "S2_CD", Formatter(&ExpEngine::TermEndFromSegments), "TermEndDate", kNo, {}});
        for (int i = 0; i < 10; ++i) {
            termSegmentFields[i + 2] = plan.AddQueryColumns("sem", {{kLaterSegmentFlags[i], kNo}})[0];
        }
        // Every year's terms of the school: there is no year condition.
        plan.AddQueryColumns("sem", {{"SCHOOL", kNo, RunValue::SchoolNumber}});
    }
    plan.Write(Filter(&ExpEngine::AddTermLUTRow));
}

bool ExpEngine::AddTermLUTRow()
{
    if (termIdField != nullptr) {
        termLUT.Add(GetFieldString(termIdField), GetFieldString(termKeyField));
    }
    return true;
}
