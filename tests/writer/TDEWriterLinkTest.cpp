// Nothing the writer creates or replaces in the output folder is written
// through a symbolic link: such a name fails the step and the link's target
// stays as it was (a dangling link's target is not created). A FIFO at such
// a name fails the step at once instead of blocking it.
#include "writer/TDEWriter.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "support/PlantedEntry.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

// One file the writer makes in the output folder, and the step that makes
// it; the step answers whether it went through.
struct OutputFileCase {
    const char* name;
    const char* file;  // relative to the output folder
    bool (*write)(TestWriter& writer);
};

void PrintTo(const OutputFileCase& c, std::ostream* os) { *os << c.name; }

bool Throws(const std::function<void()>& step)
{
    try {
        step();
        return false;
    } catch (const XException&) {
        return true;
    }
}

const OutputFileCase kOutputFileCases[] = {
    {"SavedSettings", "SchoolConfig.xml", [](TestWriter& w) { return !Throws([&] { w.SaveSchoolConfig(); }); }},
    {"ReadSettings", "SchoolConfig.xml", [](TestWriter& w) { return !Throws([&] { w.HasConfigurationChanged(); }); }},
    {"MainFile", "korvadel.TDE", [](TestWriter& w) { return !Throws([&] { w.WriteMainFile(); }); }},
    {"DataFile", "Students.tef",
     [](TestWriter& w) {
         w.rows = {{"1"}};
         w.StartTable("Students", "Students.tef");
         w.BindColumns({"StdKey"});
         return !Throws([&] { w.WriteTable("", nullptr); });
     }},
    {"AttendanceCache", "Attendance/Attendance.db",
     [](TestWriter& w) { return w.SetAttendanceDatabase(w.tdeFolder_.path); }},
};

class TDEWriterOutputFile : public ::testing::TestWithParam<std::tuple<Planted, OutputFileCase>> {};

TEST_P(TDEWriterOutputFile, NeverWrittenThroughALinkNorBlockedByAFifo)
{
    const auto& [planted, c] = GetParam();
    ScopedTempDir out;
    ScopedTempDir elsewhere;
    const std::string name = out / c.file;
    const std::string target = elsewhere / "target";
    fs::create_directories(fs::path(name).parent_path());
    Plant(planted, name, target);

    // Were the step to block on the FIFO, the child would end by its deadline.
    const ChildResult child = RunInChild(
        [&] {
            TestWriter writer(out.Path());
            if (c.write(writer)) {
                throw std::runtime_error("went through");
            }
        },
        30);

    EXPECT_FALSE(child.timedOut);
    EXPECT_EQ(0, child.exitCode) << "the step went through";
    ExpectTargetUntouched(planted, target);
    EXPECT_FALSE(fs::exists(out / "Attendance/Attendance.db-journal"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterOutputFile,
                         ::testing::Combine(::testing::ValuesIn(kPlantedKinds),
                                            ::testing::ValuesIn(kOutputFileCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "At" +
                                    PlantedName(std::get<0>(info.param));
                         });

}  // namespace
