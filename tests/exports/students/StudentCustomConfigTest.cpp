// StudentCustomConfig.txt belongs to the user once written: the run creates
// it only where nothing stands, never through a symbolic link, and says so
// when it keeps what it found. With the custom fields switched off the run
// writes no custom-field data and includes no configuration file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/SampleRun.h"
#include "support/PlantedEntry.h"
#include "support/TestSupport.h"

namespace {

const char kKept[] = "StudentCustomConfig.txt already exists, left unchanged.";
const char kEdited[] = "#customschoolfield \"USER_FLD2\" \"Choir\" \"NOFORMAT\"\r\n";

bool KeptLogged(const JobLog& log)
{
    return log.Mentions(kKept);
}

// The import of one table: the custom fields, then the main file and the
// configuration file.
class ConfigFileOnSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
        if (!sample) {
            return;
        }
        ASSERT_TRUE(sample->PrepareRun());
        sample->engine.BuildLUTs();
        sample->engine.SetTDEFolder(QString::fromStdString(dir.Path()));
    }

    void Import()
    {
        ExpEngine& engine = sample->engine;
        engine.StartImport();
        engine.CreateStudentCustomFields();
        engine.FinishImport();
    }

    std::string ConfigFile() const { return dir / "StudentCustomConfig.txt"; }

    ScopedTempDir dir;
    std::unique_ptr<EngineOnSample> sample;
};

TEST_F(ConfigFileOnSample, IsWrittenWhereNothingStands)
{
    if (!sample) {
        return;
    }
    JobLog log(sample->engine);
    Import();
    const std::string text = ReadFileBytes(ConfigFile());
    EXPECT_NE(std::string::npos, text.find("//#customschoolfield \"USER_FLD5\" \"User Field 5\" \"NOFORMAT\"\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("StdKey\tStdUSER_FLD1\tStdUSER_FLD2\tStdUSER_FLD3\tStdUSER_FLD4\tStdUSER_FLD5\r\n"
                        "#include \"StudentCustom.tef\"\r\n*\r\n"));
    EXPECT_FALSE(KeptLogged(log));
}

TEST_F(ConfigFileOnSample, KeepsTheUsersEditedCopy)
{
    if (!sample) {
        return;
    }
    WriteFileBytes(ConfigFile(), kEdited);
    JobLog log(sample->engine);
    Import();
    EXPECT_EQ(kEdited, ReadFileBytes(ConfigFile()));
    EXPECT_TRUE(KeptLogged(log));
}

class ConfigFileInPlaceOfPlanted : public ConfigFileOnSample, public ::testing::WithParamInterface<Planted> {};

TEST_P(ConfigFileInPlaceOfPlanted, LeavesTheEntryAndItsTargetAlone)
{
    if (!sample) {
        return;
    }
    ScopedTempDir elsewhere;
    const std::string target = elsewhere / "target.txt";
    Plant(GetParam(), ConfigFile(), target);
    JobLog log(sample->engine);
    Import();
    ExpectTargetUntouched(GetParam(), target);
    const auto status = std::filesystem::symlink_status(ConfigFile());
    EXPECT_EQ(GetParam() == Planted::kFifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink,
              status.type());
    EXPECT_TRUE(KeptLogged(log));
}

INSTANTIATE_TEST_SUITE_P(Planted, ConfigFileInPlaceOfPlanted, ::testing::ValuesIn(kPlantedKinds),
                         [](const ::testing::TestParamInfo<Planted>& info) { return PlantedName(info.param); });

// The whole program: the first run writes the file, the user edits it, the
// next run keeps the edit.
TEST(ConfigFileAcrossRuns, TheNextRunKeepsTheUsersEdit)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const ProgramResult first = run.Run();
    ASSERT_EQ(0, first.exitCode) << first.err;
    const std::string config = run.Folder() + "/StudentCustomConfig.txt";
    EXPECT_NE(std::string::npos, ReadFileBytes(config).find("//#customschoolfield \"USER_FLD1\""));
    EXPECT_EQ(std::string::npos, first.out.find(kKept));

    WriteFileBytes(config, kEdited);
    const ProgramResult second = run.Run("2026-03-17");
    EXPECT_EQ(0, second.exitCode) << second.err;
    EXPECT_EQ(kEdited, ReadFileBytes(config));
    EXPECT_NE(std::string::npos, second.out.find(kKept)) << "the run says it kept the file";
}

// The switch is a setting of the engine alone: an in-process run.
TEST(CustomFieldsSwitchedOff, TheRunSkipsTheFileAndItsInclude)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir dir;
    ValuesMap values;
    values.insert("path", QString::fromStdString(dir / "out"));
    values.insert("dsn", QString::fromStdString(sample->db.Dsn()));
    values.insert("user", QString::fromStdString(sample->db.User()));
    values.insert("pwd", QString::fromStdString(sample->db.Password()));
    values.insert("school", "042");
    ExpEngine& engine = sample->engine;
    engine.customFieldsEnabled = false;
    JobLog log(engine);
    ASSERT_TRUE(engine.Execute(values, 1));

    int skipped = 0;
    for (const JobLog::Line& line : log.lines) {
        if (line.message == "Skipping Student Demographics: Custom...") {
            EXPECT_EQ(5, line.level);
            EXPECT_EQ("ExpEngine::Execute", line.method);
            ++skipped;
        }
    }
    EXPECT_EQ(1, skipped);
    EXPECT_FALSE(log.Mentions("Reading Student Custom Fields..."));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/StudentCustom.tef"));
    EXPECT_EQ(0, engine.studentCustomFieldList.Count());
    const std::string mainFile = ReadFileBytes(dir / "out/Korvadel.TDE");
    EXPECT_EQ(std::string::npos, mainFile.find("StudentCustomConfig.txt"));
    // The steps after it still ran.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/StuActivity.tef"));
}

}  // namespace
