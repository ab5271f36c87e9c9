// The medication note: its parts joined in a fixed order, each label only
// after a part that is not empty, over rows of a real table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/FormatterBench.h"

namespace {

// The note's sources in the order of the engine's medication note
// references, then the five user fields.
const std::vector<std::string> kColumns = {"NOTES", "DESCR", "KIND",  "DOSAGE", "FREQ", "AUTH_BY", "AUTH_ON",
                                           "ALLERGIES", "U1",  "U2",  "U3",     "U4",   "U5"};

struct NoteCase {
    const char* name;
    std::vector<const char*> row;  // one value per column, null for NULL
    const char* note;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

const NoteCase kNoteCases[] = {
    {"EveryPart",
     {"Kept in the office", "Albuterol", "Prescription", "2 puffs", "As needed", "Dr. Patel", "2025-09-01",
      "Penicillin", "U1", "U2", "U3", "U4", "U5"},
     "Type: Prescription: Albuterol; Dosage: 2 puffs; Freq: As needed; Authorized By: Dr. Patel; "
     "Auth on  2025-09-01; Allergies: Penicillin; Notes: Kept in the office; U1; U2; U3; U4; U5"},
    {"OnlyTheType",
     {nullptr, nullptr, "OTC", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr},
     "Type: OTC"},
    {"DescriptionWithoutType",
     {nullptr, "Ibuprofen", nullptr, "200 mg", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr},
     "Ibuprofen; Dosage: 200 mg"},
    {"DosageOpensWithoutLabel",
     {nullptr, nullptr, nullptr, "5 ml", "Twice a day", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr},
     "5 ml; Freq: Twice a day"},
    {"NotesAlone",
     {"Kept in the office", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr},
     "Kept in the office"},
    {"UserFieldAlone",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "U3", nullptr,
      nullptr},
     "U3"},
    {"AuthorisationWithItsDateOnly",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "2026-03-14", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr},
     "2026-03-14"},
    {"TypeAndNotesSkipTheMissingParts",
     {"Give with lunch", nullptr, "Prescription", nullptr, nullptr, nullptr, nullptr, "None known", nullptr,
      nullptr, nullptr, nullptr, "U5"},
     "Type: Prescription; Allergies: None known; Notes: Give with lunch; U5"},
    // Blanks are trimmed away: an all-blank type is no type.
    {"BlankPartsAreEmpty",
     {"  ", "  Ibuprofen  ", "   ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr},
     "Ibuprofen"},
    {"LineBreaksBecomeBlanks",
     {"Give with lunch,\r\nnever before", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr},
     "Give with lunch,  never before"},
    {"Nothing",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr},
     ""},
};

// Points the note references and user fields at the bench's columns.
void ReferToColumns(ExpEngine& engine, ExportPlan& plan)
{
    for (int i = 0; i < 8; ++i) {
        engine.medicationNoteFields[i] = plan.Field("FORMAT_CASES", kColumns[i].c_str());
    }
    for (int i = 0; i < 5; ++i) {
        engine.userFieldRefs[i] = plan.Field("FORMAT_CASES", kColumns[8 + i].c_str());
    }
}

class MedicationNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(MedicationNote, JoinsItsPartsWithTheirLabels)
{
    const NoteCase& c = GetParam();
    FormatterBench bench(kColumns);
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow(c.row);
    // The note column is bound to the notes field; the formatter reads only
    // its references, so binding it to another column changes nothing.
    EXPECT_EQ(std::vector<std::string>{c.note},
              bench.Run("NOTES", Formatter(&ExpEngine::FormatMedicationNote), ReferToColumns));
    EXPECT_EQ(std::vector<std::string>{c.note},
              bench.Run("U5", Formatter(&ExpEngine::FormatMedicationNote), ReferToColumns));
}

INSTANTIATE_TEST_SUITE_P(Cases, MedicationNote, ::testing::ValuesIn(kNoteCases),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// A part whose field the database lacks has no reference: it reads as empty.
TEST(MedicationNoteReferences, ReadMissingFieldsAsEmpty)
{
    FormatterBench bench({"NOTES", "DOSAGE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"Kept in the office", "2 puffs"});
    const auto texts = bench.Run("NOTES", Formatter(&ExpEngine::FormatMedicationNote), [](ExpEngine& e, ExportPlan& p) {
        e.medicationNoteFields[0] = p.Field("FORMAT_CASES", "NOTES");
        e.medicationNoteFields[3] = p.Field("FORMAT_CASES", "DOSAGE");
    });
    EXPECT_EQ(std::vector<std::string>{"2 puffs; Notes: Kept in the office"}, texts);
}

}  // namespace
