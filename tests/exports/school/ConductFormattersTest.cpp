// The conduct formatters: infraction keys and the alcohol and drug flags.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/FormatterBench.h"

namespace {

struct InfractionKeyCase {
    const char* name;
    const char* id;
    const char* key;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const InfractionKeyCase& c, std::ostream* os) { *os << c.name; }

// A null id and an empty one both have to give the bare prefix, so neither drops the value or
// fails.
const InfractionKeyCase kInfractionKeyCases[] = {
    {"Key", "7501", "Inf_7501"},
    {"PaddedKeyIsTrimmed", " 12 ", "Inf_12"},
    {"EmptyKey", "", "Inf_"},
    {"NullKey", nullptr, "Inf_"},
};

class InfractionKey : public ::testing::TestWithParam<InfractionKeyCase> {};

TEST_P(InfractionKey, PrefixesTheKeyAsAnIncidentOfItsOwn)
{
    FormatterBench bench({"PK_ID"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({GetParam().id});
    EXPECT_EQ(std::vector<std::string>{GetParam().key}, bench.Run("PK_ID", Formatter(&ExpEngine::FormatInfractionKey)));
}

INSTANTIATE_TEST_SUITE_P(Cases, InfractionKey, ::testing::ValuesIn(kInfractionKeyCases),
                         [](const ::testing::TestParamInfo<InfractionKeyCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the table and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

struct AlcoholDrugCase {
    const char* name;
    const char* typeKey;
    const char* type;  // what the lookup gives
    const char* alcohol;
    const char* drug;
};

void PrintTo(const AlcoholDrugCase& c, std::ostream* os) { *os << c.name; }

// The flags follow the text the lookup gives, not the key. Key 7299 is not in the lookup, comes
// back as its own text, and so counts as a drug for want of the word alcohol; an empty text leaves
// both flags empty rather than N.
const AlcoholDrugCase kAlcoholDrugCases[] = {
    {"WordInsideAnother", "7201", "Non-Alcoholic Beverage", "Y", "N"},
    {"LowerCaseWord", "7204", "beer (alcohol)", "Y", "N"},
    {"Drug", "7202", "Marijuana", "N", "Y"},
    {"EmptyDescription", "7203", "", "", ""},
    {"UnknownKeyIsJudgedAsText", "7299", "7299", "N", "Y"},
    {"UnknownKeyNamingAlcohol", "alcohol", "alcohol", "Y", "N"},
    {"NoType", nullptr, "", "", ""},
};

class AlcoholDrugFlags : public ::testing::TestWithParam<AlcoholDrugCase> {};

TEST_P(AlcoholDrugFlags, AreOppositeForAnyTypeText)
{
    FormatterBench bench({"FK_ALCOHOL_DRUG_TYPE"});
    if (!bench.Ready()) {
        return;
    }
    // These entries have to match the table of cases: 7299 and "alcohol" are left out on purpose,
    // and 7203 is present with an empty text, which is a different case from an unknown key.
    LookupTable& types = bench.Engine().alcoholDrugTypeLUT;
    types.Add("7201", "Non-Alcoholic Beverage");
    types.Add("7202", "Marijuana");
    types.Add("7203", "");
    types.Add("7204", "beer (alcohol)");
    const AlcoholDrugCase& c = GetParam();
    bench.AddRow({c.typeKey});
    EXPECT_EQ(std::vector<std::string>{c.type},
              bench.Run("FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::LookupAlcoholDrugTypeLUT)));
    // The same single row goes through all three formatters, so the flags are judged on the very
    // type text checked just before.
    EXPECT_EQ(std::vector<std::string>{c.alcohol},
              bench.Run("FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::IsAlcoholRelated)));
    EXPECT_EQ(std::vector<std::string>{c.drug},
              bench.Run("FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::IsDrugRelated)));
}

INSTANTIATE_TEST_SUITE_P(Cases, AlcoholDrugFlags, ::testing::ValuesIn(kAlcoholDrugCases),
                         [](const ::testing::TestParamInfo<AlcoholDrugCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
