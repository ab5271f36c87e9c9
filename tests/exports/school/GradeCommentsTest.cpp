// The grade-comment lookup the comment file reads: English texts while the
// language code "ENG" is known, every language's otherwise, nothing without
// the texts table. The sample's English case is in the lookup build's test.
// Both drivers.
#include <string>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

// One step of the walk: SQL run on the sample, then the lookup built again.
struct CommentStage {
    const char* name;
    const char* setup;  // null: the sample as it is
    const char* key;
    const char* value;  // null: not in the lookup
};

// Each stage's change stays for the stages after it: one sample database
// per driver serves the walk.
const CommentStage kCommentStages[] = {
    {"WithoutAnyRow", nullptr, "8504", nullptr},
    {"WithoutEnglishCodeSpanishCounts", "UPDATE LANGUAGE SET LANGUAGE = 'EN' WHERE PK_ID = 1", "8502", "Participa"},
    {"WithoutEnglishCodeEnglishRowsStay", nullptr, "8503", ""},
    {"WithoutLanguagesEveryLanguageCounts", "DELETE FROM LANGUAGE", "8502", "Participa"},
    {"WithoutCommentTextsNothing", "DROP TABLE GRADE_COMMENT_LANG", "8502", nullptr},
};

class GradeCommentLookup : public ::testing::TestWithParam<TestDriver> {};

TEST_P(GradeCommentLookup, GivesTheDescriptionOrNothing)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    for (const CommentStage& stage : kCommentStages) {
        SCOPED_TRACE(stage.name);
        if (stage.setup != nullptr) {
            sample->db.Run(stage.setup);
        }
        engine.BuildLUTs();
        const XString* value = engine.gradeCommentLUT.Find(stage.key);
        if (stage.value == nullptr) {
            EXPECT_EQ(nullptr, value) << ToStd(*value);
        } else if (value == nullptr) {
            ADD_FAILURE() << "no entry for " << stage.key;
        } else {
            EXPECT_EQ(stage.value, ToStd(*value));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, GradeCommentLookup, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
