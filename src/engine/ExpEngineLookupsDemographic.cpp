// ExpEngine: the lookup builders of the student and contact codes: ethnicity,
// education level, language and lockers, and the code-table walk they share.
#include "engine/ExpEngine.h"

#include "engine/ExportPlan.h"

// Loads the student and contact code tables and provides the walk that other code-table builders
// share. FillCodeTable files description and code together under the key field, or under the code
// itself when the caller passes a null key. Ethnicity and education level go straight through it,
// while languages and lockers walk their records themselves because one record feeds two tables.
// As elsewhere, columns are added to the plan before the walk and the plan is ended after it.
void ExpEngine::FillCodeTable(ExportPlan& plan, LookupTable& table, ODBCField* key, ODBCField* code,
                              ODBCField* description)
{
    plan.ForEachRecord([&] {
        const XString codeText = GetFieldString(code);
        const XString keyText = key != nullptr ? GetFieldString(key) : codeText;
        // Both parts are required: a row without a key cannot be found, and one without a code has
        // nothing to identify it in the output.
        if (keyText.Length() != 0 && codeText.Length() != 0) {
            table.Add(keyText, DescriptionAndCode(GetFieldString(description), codeText));
        }
    });
}

void ExpEngine::BuildEthnicLUT()
{
    ExportPlan plan(*this, "Ethnic LUT", "");
    plan.AddTable("ETHNIC", "ethnic", kYes);
    const auto f = plan.AddQueryColumns("ethnic", {{"PK_ID", kNo}, {"ETHNIC", kYes}, {"ETHNIC_DESC", kNo}});
    // PK_ID is optional; if the column is absent, f[0] is null and the ethnic code serves as the
    // key.
    FillCodeTable(plan, ethnicLUT, f[0], f[1], f[2]);
    plan.End();
}

void ExpEngine::BuildEducationLevelLUT()
{
    ExportPlan plan(*this, "EducationLevel LUT", "");
    std::vector<ODBCField*> f;
    // Both table names get the same alias, so only the columns differ between the branches.
    if (plan.AddTable("EDUCATION_LEVEL", "educationlevel", kNo) != nullptr) {
        f = plan.AddQueryColumns("educationlevel",
                                 {{"PK_ID", kNo}, {"EDUCATION_LEVEL", kNo}, {"EDUCATION_LEVEL_DESC", kNo}});
    } else {
        // The older name of the table has no key column: its codes are keys.
        plan.AddTable("EDUC_LEVEL", "educationlevel", kYes);
        const auto old = plan.AddQueryColumns("educationlevel", {{"EDUC_LEVEL_CD", kNo}, {"EDUC_LEVEL_DESC", kNo}});
        // The null in the key position makes FillCodeTable use the code as the key.
        f = {nullptr, old[0], old[1]};
    }
    FillCodeTable(plan, educationLevelLUT, f[0], f[1], f[2]);
    plan.End();
}

// Fills two tables from one row. With PK_ID 7 and code ENG, languageLUT maps 7 to the readable
// text and languageCodeLUT maps ENG to 7, which is what LookupLanguageKey returns. Without a PK_ID
// column, ENG maps to itself.
void ExpEngine::BuildLanguageLUT()
{
    ExportPlan plan(*this, "Language LUT", "");
    plan.AddTable("LANGUAGE", "language", kYes);
    const auto f = plan.AddQueryColumns("language", {{"PK_ID", kNo}, {"LANGUAGE", kYes}, {"LANGUAGE_DESC", kNo}});
    plan.ForEachRecord([&] {
        const XString code = GetFieldString(f[1]);
        const XString key = f[0] != nullptr ? GetFieldString(f[0]) : code;
        if (key.Length() == 0 || code.Length() == 0) {
            return;
        }
        languageLUT.Add(key, DescriptionAndCode(GetFieldString(f[2]), code));
        languageCodeLUT.Add(code, key);
    });
    plan.End();
}

// Files a locker's text and its combination in force under one key.
void ExpEngine::BuildLockerLUT()
{
    ExportPlan plan(*this, "Locker LUT", "");
    plan.AddTable("LOCKER", "locker", kYes);
    const char* const combos[] = {"LOCKER_COMBO_1", "LOCKER_COMBO_2", "LOCKER_COMBO_3", "LOCKER_COMBO_4",
                                  "LOCKER_COMBO_5"};
    const bool newLayout = IsNewLayout("ExpEngine::BuildLockerLUT");
    ODBCField* key = nullptr;
    ODBCField* number = nullptr;
    ODBCField* description = nullptr;
    ODBCField* current = nullptr;
    if (newLayout) {
        const auto f = plan.AddQueryColumns("locker", {{"PK_ID", kYes},
                                                      {"YEAR", kYes, RunValue::SchoolYear},
                                                      {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        key = f[0];
        const auto rest = plan.AddQueryColumns("locker", {{"LOCKER_NUMBER", kNo}, {"LOCKER_DESC", kNo}});
        number = rest[0];
        description = rest[1];
    } else {
        plan.AddQueryColumns("locker", {{"SCHOOL", kYes, RunValue::SchoolNumber}});
        const auto rest = plan.AddQueryColumns("locker", {{"LOCKER_NUMBER", kNo}, {"LOCKER_DESCRIPTION", kNo}});
        // In the older layout the locker number is the key, and number stays null.
        key = rest[0];
        description = rest[1];
    }
    for (int i = 0; i < 5; ++i) {
        // Kept in members, not locals, because LockerCombination picks the field by number during
        // the walk.
        lockerComboFields[i] = plan.AddQueryColumns("locker", {{combos[i], kNo}})[0];
    }
    if (newLayout) {
        current = plan.AddQueryColumns("locker", {{"CURRENT_COMBO_NO", kNo}})[0];
    }
    plan.ForEachRecord([&] {
        const XString lockerKey = GetFieldString(key);
        if (lockerKey.Length() == 0) {
            return;
        }
        lockerLUT.Add(lockerKey, DescriptionAndCode(GetFieldString(description), GetFieldString(number)));
        // The newer layout names the combination in force: a CURRENT_COMBO_NO of 3 selects
        // LOCKER_COMBO_3, and a number outside 1 to 5 stores empty text. The older layout uses the
        // first combination.
        lockerComboLUT.Add(lockerKey, LockerCombination(newLayout ? GetFieldInt(current) : 1));
    });
    plan.End();
}
