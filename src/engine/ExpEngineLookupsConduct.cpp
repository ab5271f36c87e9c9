// ExpEngine: the lookup builders of programmes and conduct: homerooms,
// clusters, programmes, advanced placement, alcohol/drug and weapon types,
// incident locations and infraction contexts.
#include "engine/ExpEngine.h"

#include "engine/ExportPlan.h"

// Fills the lookup tables for programmes and conduct codes from their source tables. The programme
// builders hand their rows to FillCodeTable, which keeps the code next to the description, while
// the conduct builders use FillDescriptionTable, which stores the description alone. Both helpers
// walk the records of a plan the caller has set up, so tables and columns must be added before the
// call and the plan ended after it. The conduct builders also ask which database layout is open,
// since column names, and for infraction contexts the table name, depend on it.
void ExpEngine::FillDescriptionTable(ExportPlan& plan, LookupTable& table, ODBCField* key, ODBCField* code,
                                     ODBCField* description)
{
    plan.ForEachRecord([&] {
        // The choice depends on whether the key column exists, not on its content: a row whose key
        // field is present but empty is skipped, not filed under its code.
        const XString keyText = GetFieldString(key != nullptr ? key : code);
        if (keyText.Length() != 0) {
            table.Add(keyText, GetFieldString(description));
        }
    });
}

void ExpEngine::BuildHomeroomLUT()
{
    ExportPlan plan(*this, "Homeroom LUT", "");
    plan.AddTable("HOMEROOM", "homeroom", kYes);
    const auto f = plan.AddQueryColumns("homeroom", {{"PK_ID", kYes},
                                                    {"HOMEROOM", kYes},
                                                    {"HR_LOCATION", kNo},
                                                    {"YEAR", kYes, RunValue::SchoolYear},
                                                    {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    // The homeroom's location takes the place of a description.
    FillCodeTable(plan, homeroomLUT, f[0], f[1], f[2]);
    plan.End();
}

// Cluster codes are asked for by school year and school, so the columns carrying those run values
// belong to the query although the walk never reads them.
void ExpEngine::BuildClusterCodeLUT()
{
    ExportPlan plan(*this, "ClusterCode LUT", "");
    plan.AddTable("CLUSTER_CODE", "clustercode", kYes);
    const auto f = plan.AddQueryColumns("clustercode", {{"PK_ID", kYes},
                                                       {"CLUSTER_CODE", kYes},
                                                       {"CLUSTER_DESC", kNo},
                                                       {"YEAR", kYes, RunValue::SchoolYear},
                                                       {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    FillCodeTable(plan, clusterCodeLUT, f[0], f[1], f[2]);
    plan.End();
}

// Only the school year is passed to the query; unlike homerooms and clusters, no school column is
// asked for.
void ExpEngine::BuildProgramCodeLUT()
{
    ExportPlan plan(*this, "ProgramCode LUT", "");
    plan.AddTable("PROGRAM_CODE", "programcode", kYes);
    const auto f = plan.AddQueryColumns(
        "programcode",
        {{"PK_ID", kYes}, {"PROGRAM_CODE", kYes}, {"PROGRAM_DESC", kNo}, {"YEAR", kNo, RunValue::SchoolYear}});
    FillCodeTable(plan, programCodeLUT, f[0], f[1], f[2]);
    plan.End();
}

void ExpEngine::BuildAdvancedPlacementLUT()
{
    ExportPlan plan(*this, "Advanced Placement LUT", "");
    plan.AddTable("ADVANCED_PLACEMENT", "advancedplacement", kYes);
    const auto f = plan.AddQueryColumns("advancedplacement", {{"PK_ID", kYes},
                                                             {"ADVANCED_PLACEMENT_CODE", kNo},
                                                             {"ADVANCED_PLACEMENT_DESC", kNo},
                                                             {"YEAR", kYes, RunValue::SchoolYear}});
    // A row with a key but an empty code does not enter the table.
    FillCodeTable(plan, advancedPlacementLUT, f[0], f[1], f[2]);
    plan.End();
}

// Stores the bare description because IsAlcoholRelated and IsDrugRelated search this text; a code
// added to it would become part of what they search.
void ExpEngine::Build_ALCOHOL_DRUG_TYPE_LUT()
{
    ExportPlan plan(*this, "Alcohol Drug Type LUT", "");
    plan.AddTable("ALCOHOL_DRUG_TYPE", "", kYes);
    // The three columns common to both layouts are asked for first and kept in f. The year and
    // school columns follow in separate calls whose results are not kept, so the indexes stay the
    // same in either layout.
    const auto f = plan.AddQueryColumns("ALCOHOL_DRUG_TYPE",
                                        {{"PK_ID", kNo}, {"ALCOHOL_DRUG_DESC", kNo}, {"ALCOHOL_DRUG_TYPE", kYes}});
    if (IsNewLayout("ExpEngine::Build_ALCOHOL_DRUG_TYPE_LUT")) {
        plan.AddQueryColumns("ALCOHOL_DRUG_TYPE",
                             {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    } else {
        plan.AddQueryColumns("ALCOHOL_DRUG_TYPE",
                             {{"START_YY", kYes, RunValue::SchoolYear}, {"SCHOOL", kYes, RunValue::SchoolNumber}});
    }
    // The key is PK_ID if the table has one, otherwise the type code.
    FillDescriptionTable(plan, alcoholDrugTypeLUT, f[0], f[2], f[1]);
    plan.End();
}

// Works like the alcohol and drug builder, except that the older layout is given the year alone,
// without a school.
void ExpEngine::Build_WEAPON_TYPE_LUT()
{
    ExportPlan plan(*this, "Weapon Type LUT", "");
    plan.AddTable("WEAPON_TYPE", "", kYes);
    const auto f =
        plan.AddQueryColumns("WEAPON_TYPE", {{"WEAPON_TYPE_DESC", kYes}, {"WEAPON_TYPE", kYes}, {"PK_ID", kNo}});
    if (IsNewLayout("ExpEngine::Build_WEAPON_TYPE_LUT")) {
        plan.AddQueryColumns("WEAPON_TYPE",
                             {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    } else {
        plan.AddQueryColumns("WEAPON_TYPE", {{"START_YY", kYes, RunValue::SchoolYear}});
    }
    // The description was asked for first here, so the indexes run backwards compared with the
    // alcohol and drug table.
    FillDescriptionTable(plan, weaponTypeLUT, f[2], f[1], f[0]);
    plan.End();
}

// The layouts differ in what the key is, so each branch makes its own call to
// FillDescriptionTable.
void ExpEngine::Build_INCIDENT_LOCATION_LUT()
{
    ExportPlan plan(*this, "Incident Location LUT", "");
    plan.AddTable("INCIDENT_LOCATION", "", kYes);
    std::vector<ODBCField*> f;
    if (IsNewLayout("ExpEngine::Build_INCIDENT_LOCATION_LUT")) {
        f = plan.AddQueryColumns("INCIDENT_LOCATION", {{"INCIDENT_LOCATION", kNo},
                                                      {"INCIDENT_LOCATION_DESC", kNo},
                                                      {"PK_ID", kYes},
                                                      {"YEAR", kYes, RunValue::SchoolYear},
                                                      {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        // Newer records refer to a location by PK_ID. The code column is asked for but not stored.
        FillDescriptionTable(plan, incidentLocationLUT, f[2], nullptr, f[1]);
    } else {
        f = plan.AddQueryColumns("INCIDENT_LOCATION", {{"INCIDENT_LOCATION", kYes},
                                                      {"INCIDENT_LOCATION_DESC", kNo},
                                                      {"START_YY", kYes, RunValue::SchoolYear},
                                                      {"SCHOOL", kYes, RunValue::SchoolNumber}});
        // The older table has no separate key, so the location code in f[0] is the key.
        FillDescriptionTable(plan, incidentLocationLUT, f[0], nullptr, f[1]);
    }
    plan.End();
}

// Both the table name and the key depend on the layout, so nothing but the plan is shared between
// the branches.
void ExpEngine::Build_INFRACTION_CONTEXT_LUT()
{
    ExportPlan plan(*this, "Infraction Context LUT", "");
    if (IsNewLayout("ExpEngine::Build_INFRACTION_CONTEXT_LUT")) {
        plan.AddTable("INFRACTION_CONTEXT", "", kYes);
        const auto f = plan.AddQueryColumns("INFRACTION_CONTEXT", {{"CONTEXT_DESC", kYes},
                                                                  {"CONTEXT", kYes},
                                                                  {"PK_ID", kYes},
                                                                  {"YEAR", kYes, RunValue::SchoolYear},
                                                                  {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        // Keyed by PK_ID; the older branch below uses the CONTEXT code in f[1] instead. Swapping
        // the two would leave the column's keys unmatched.
        FillDescriptionTable(plan, infractionContextLUT, f[2], nullptr, f[0]);
    } else {
        plan.AddTable("INFR_CTXT", "", kYes);
        const auto f = plan.AddQueryColumns("INFR_CTXT", {{"CONTEXT_DESC", kYes},
                                                         {"CONTEXT", kYes},
                                                         {"START_YY", kYes, RunValue::SchoolYear},
                                                         {"SCHOOL", kYes, RunValue::SchoolNumber}});
        FillDescriptionTable(plan, infractionContextLUT, f[1], nullptr, f[0]);
    }
    plan.End();
}
