// ExpEngine's student user-defined fields: StudentCustom.tef, described not
// in the main file but in the engine's own custom-field list, which the
// writer puts into StudentCustomConfig.txt for the user to enable.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "utility/XVector.h"

namespace {

// Column, field (and declaration name), title; order is the host's.
struct UserField {
    const char* column;
    const char* field;
    const char* title;
};

const UserField kUserFields[] = {
    {"StdUSER_FLD1", "USER_FLD1", "User Field 1"},
    {"StdUSER_FLD2", "USER_FLD2", "User Field 2"},
    {"StdUSER_FLD3", "USER_FLD3", "User Field 3"},
    {"StdUSER_FLD4", "USER_FLD4", "User Field 4"},
    {"StdUSER_FLD5", "USER_FLD5", "User Field 5"},
};

}  // namespace

void ExpEngine::CreateStudentCustomFields()
{
    ExportPlan plan(*this, "Student Custom Fields", "StudentCustom.tef");
    const bool newLayout = IsNewLayout("ExpEngine::CreateStudentCustomFields");
    DataAccessTable* table = newLayout ? plan.AddTable("STU_BASE", "stubase", DataAccessBase::Required::No)
                                       : plan.AddTable("STU_SCH", "stuSchool", DataAccessBase::Required::No);
    if (table == nullptr) {
        plan.End();
        return;
    }
    // Declared afresh on every call, so a second run in one process declares
    // each field once.
    XVector lists(1);
    lists.Append(&studentCustomFieldList);
    ClearCustomFieldLists(&lists);

    const ValueFormatter text = Formatter(&DataAccessBase::FormatText);
    studentKeyField = AddStdKeyField(&studentCustomFieldList, table, newLayout ? "PK_ID" : "STUDENT_ID", text);
    for (const UserField& user : kUserFields) {
        AddCustomSchoolField(&studentCustomFieldList, table, user.field, text, user.column, user.field, user.title);
    }
    plan.OrderBy(studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
