/*
 * Drives the writer through the steps of an export and checks the files, logs and state that
 * result. A table is opened with StartTable, given its columns, written with WriteTable and closed
 * with EndTable; the main file, the publication, the update file or the finishing step then builds
 * on the collected headers. TestWriter supplies the rows, can be told to fail, and records logs,
 * progress and hook calls. Several tests cover failures, where a table has to vanish from disk and
 * from the headers alike.
 */
#include "writer/TDEWriter.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "utility/XTextFile.h"
#include "writer/SISExpHeader.h"

namespace {

class TDEWriterTest : public ::testing::Test {
protected:
    std::string DataFile(const char* name) const { return ReadFileBytes(dir / name); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }
    // Counts lines whose level and whole text match, so a test can demand that a message came
    // exactly once, which a mere presence check cannot show.
    int Count(int level, const std::string& message) const
    {
        return static_cast<int>(std::count_if(writer.logs.begin(), writer.logs.end(), [&](const LogLine& line) {
            return line.level == level && line.message == message;
        }));
    }

    // The writer is built from this path, so the folder has to be declared first.
    ScopedTempDir dir;
    TestWriter writer{dir.Path()};
};

TEST_F(TDEWriterTest, StartTableAddsHeaderAndOneProgressStep)
{
    writer.StartTable("Students", "Students.tef");
    // An empty data file name still adds a header and a progress step.
    writer.StartTable("Schools LUT", "");

    ASSERT_EQ(2, writer.headers_.Count());
    EXPECT_EQ(writer.headers_.Get<SISExpHeader>(1), writer.currentHeader_);
    EXPECT_EQ("Students.tef", ToStd(writer.headers_.Get<SISExpHeader>(0)->dataFile));
    EXPECT_EQ((std::vector<std::string>{"Reading Students...", "Reading Schools LUT..."}), writer.progress);
    EXPECT_TRUE(writer.HasLog(7, "Reading Students..."));
}

TEST_F(TDEWriterTest, SecondDeclarationOfACustomFieldIsIgnored)
{
    writer.StartTable("Students", "Students.tef");
    writer.AddHeaderField("Locker", "Locker", "Locker No", "#custombasicfield", "NOFORMAT");
    // Same field name with another title and type: the first declaration wins, both in the
    // writer's custom fields and in the header's field list.
    writer.AddHeaderField(nullptr, "Locker", "Other Title", "#customschoolfield", "NOFORMAT");

    ASSERT_EQ(1, writer.customFields_.Count());
    EXPECT_EQ("Locker No", ToStd(writer.customFields_.Get<SISExpCustomField>(0)->title));
    EXPECT_EQ(1, writer.currentHeader_->fields.Count());
}

// One table to write and the exact bytes expected. The written count covers data rows that passed
// the filter, so a lone prefix line gives 0.
struct DataFileCase {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    const char* prefix;
    bool filter;
    const char* expected;
    int written;
};

void PrintTo(const DataFileCase& c, std::ostream* os) { *os << c.name; }

// Adds parameters to the plain fixture, so these cases share its folder, writer and helpers.
class TDEWriterDataFile : public TDEWriterTest, public ::testing::WithParamInterface<DataFileCase> {};

TEST_P(TDEWriterDataFile, WritesOneLinePerRow)
{
    const DataFileCase& c = GetParam();
    writer.rows = c.rows;
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey", "Grade", "Homeroom"});

    // Without a filter each row is written.
    const int written = writer.WriteTable(c.prefix, c.filter ? static_cast<RowFilter>(&TestWriter::KeepRow) : nullptr);

    EXPECT_EQ(c.written, written);
    EXPECT_EQ(c.expected, DataFile("Students.tef"));
    EXPECT_TRUE(writer.opened);
    EXPECT_EQ(nullptr, writer.currentColumn_);
}

// Tab separates columns and CR LF ends a row, so inside a value they would shift or split the row.
// Each such character becomes one blank of its own: l1, CR, LF, l2 turns into l1 and l2 with two
// blanks between them. An empty value keeps its place, giving two tabs in a row.
const DataFileCase kDataFileCases[] = {
    {"ThreeColumnsWithEmptyMiddle", {{"a", "", "c"}}, "", false, "a\t\tc\r\n", 1},
    {"TwoRows", {{"1", "09", "H1"}, {"2", "10", "H2"}}, "", false, "1\t09\tH1\r\n2\t10\tH2\r\n", 2},
    {"NoRowsGiveAnEmptyFile", {}, "", false, "", 0},
    {"PrefixLineComesFirst", {}, "PFX", false, "PFX\r\n", 0},
    {"TabCrLfInValuesBecomeBlanks", {{"x\ty", "l1\r\nl2", "z"}}, "", false, "x y\tl1  l2\tz\r\n", 1},
    {"FilterLeavesRowsOut", {{"skip", "1", "2"}, {"3", "4", "5"}}, "", true, "3\t4\t5\r\n", 1},
    {"FilterRejectingEveryRow", {{"skip", "1", "2"}}, "", true, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterDataFile, ::testing::ValuesIn(kDataFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDEWriterTest, CommandsEndLinesWriteTextsAndCallTheHook)
{
    writer.rows = {{"x", "y"}};
    writer.StartTable("Students", "Students.tef");
    // The number picks the column of the row, so X yields x and Y yields y.
    TestField x("X", 0);
    TestField y("Y", 1);
    const auto value = static_cast<ValueFormatter>(&TestWriter::FormatValue);
    writer.AddFieldBinding(&x, "X", value, 0);
    // Ends the line in the middle of the row, with no tab left after x.
    writer.AddFieldBinding(nullptr, "", nullptr, ExportFieldBinding::kCommandEndLine);
    // With a field and a formatter, the text command writes the field's value instead of the name
    // given here.
    writer.AddFieldBinding(&y, "Y", value, ExportFieldBinding::kCommandText);
    // Without a field the name itself is the text, cleaned like any value, so its tab becomes a
    // blank.
    writer.AddFieldBinding(nullptr, "FIX\tED", nullptr, ExportFieldBinding::kCommandText);
    // Neither this binding nor the next may leave anything in the file, not even a tab.
    writer.AddFieldBinding(nullptr, "nothing", nullptr, 3);
    writer.AddFieldBinding(nullptr, "nothing", nullptr, 0);
    writer.AddFieldBinding(&x, "X", nullptr, ExportFieldBinding::kCommandHook);

    // One row counts as 1 although it fills two lines of the file.
    EXPECT_EQ(1, writer.WriteTable("", nullptr));

    EXPECT_EQ("x\r\ny\tFIX ED\r\n", DataFile("Students.tef"));
    EXPECT_EQ((std::vector<DataAccessField*>{&x}), writer.hooked);
}

TEST_F(TDEWriterTest, FirstRowAloneIsTraced)
{
    // Two rows are needed here: a trace repeated for the second one would raise the counts below
    // to 2.
    writer.rows = {{"1"}, {"2"}};
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey"});
    writer.AddFieldBinding(nullptr, "FIXED", nullptr, ExportFieldBinding::kCommandText);

    writer.WriteTable("", nullptr);

    EXPECT_EQ(1, Count(8, "Generating First TDE Entry"));
    EXPECT_EQ(1, Count(8, "Line Passed Filter"));
    EXPECT_EQ(1, Count(9, "Processing Field = StdKey"));
    EXPECT_EQ(1, Count(9, "Wrote = StdKey"));
    // A binding without a field is logged under this placeholder, even though it has a text.
    EXPECT_EQ(1, Count(9, "Processing Field = **Blank FieldName**"));
    EXPECT_EQ(1, Count(8, "Wrote Default Value Command 1 for **Blank FieldName**"));
    EXPECT_EQ(1, Count(8, "Wrote the value = FIXED"));
    EXPECT_EQ(1, Count(8, "Opened TDE FIle"));
    // The closing line counts both rows, unlike the trace of the first.
    EXPECT_EQ(1, Count(8, "Closed Table File. Lines= 2"));
    EXPECT_EQ(1, Count(8, "Wrote Students.tef"));
}

TEST_F(TDEWriterTest, FailedWriteTakesTheTableOutOfTheImport)
{
    writer.StartTable("Schools", "Schools.tef");
    writer.BindColumns({"School"});
    writer.rows = {{"1"}};
    writer.WriteTable("", nullptr);
    writer.EndTable();

    writer.rows = {{"1", "a", "b"}, {"2", "a", "b"}, {"3", "a", "b"}, {"4", "a", "b"}, {"5", "a", "b"}, {"6", "a", "b"}};
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey", "Grade", "Homeroom"});
    writer.throwOnCall = 1 + 4 * 3 + 1;  // the first column of the fifth row

    try {
        writer.WriteTable("", nullptr);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("Failed with error [Formatter failed] while writing file [Students.tef] with query: "
                     "SELECT A, B FROM T",
                     e.what());
    }

    EXPECT_TRUE(writer.HasLog(8, "Error writing line= 5"));
    EXPECT_TRUE(writer.HasLog(2, "Failed with error [Formatter failed] while writing file [Students.tef] with "
                                 "query: SELECT A, B FROM T"));
    // Four rows were already complete, but a partial file must not stay behind to be imported.
    EXPECT_FALSE(Exists("Students.tef"));
    ASSERT_EQ(1, writer.headers_.Count());
    EXPECT_EQ("Schools", ToStd(writer.headers_.Get<SISExpHeader>(0)->title));
    EXPECT_EQ(nullptr, writer.currentHeader_);
    EXPECT_EQ(nullptr, writer.currentColumn_);

    // Closing the table after the failure must work although there is no current header any more.
    writer.EndTable();
    writer.WriteMainFile();
    const std::string main = ReadFileBytes(dir / "korvadel.TDE");
    // The table finished earlier is unaffected and still gets its include line, while the failed
    // one is not mentioned.
    EXPECT_NE(std::string::npos, main.find("#include \"Schools.tef\"\r\n"));
    EXPECT_EQ(std::string::npos, main.find("Students"));
}

TEST_F(TDEWriterTest, FailedQueryLeavesNoStaleDataFile)
{
    WriteFileBytes(dir / "Students.tef", "old\trows\r\n");
    // The failure comes before the first row, so the old file has to be removed even though no new
    // one replaces it.
    writer.openThrows = true;
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey"});

    try {
        writer.WriteTable("", nullptr);
        FAIL() << "no exception";
    } catch (const XException& e) {
        // This error arrives unchanged; a failure while writing rows is wrapped with the file name
        // and the query.
        EXPECT_STREQ("Open failed", e.what());
    }

    EXPECT_FALSE(Exists("Students.tef"));
    EXPECT_EQ(0, writer.headers_.Count());
}

// In a run the tables take their names together, at the publication: until
// then the folder keeps the earlier run's files, and a table that failed
// takes its earlier file out of the set.
TEST_F(TDEWriterTest, TablesOfARunTakeTheirNamesTogether)
{
    WriteFileBytes(dir / "Schools.tef", "old schools\r\n");
    WriteFileBytes(dir / "Students.tef", "old students\r\n");
    // Opening the publication is what delays the change of files; in the tests without it,
    // WriteTable affects the named file at once.
    writer.publication_.Open();
    writer.rows = {{"1"}};
    writer.StartTable("Schools", "Schools.tef");
    writer.BindColumns({"SchKey"});
    EXPECT_EQ(1, writer.WriteTable("", nullptr));
    writer.EndTable();
    writer.openThrows = true;
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey"});
    EXPECT_THROW(writer.WriteTable("", nullptr), XException);
    // One table has succeeded and one has failed by now, yet both earlier files are untouched.
    EXPECT_EQ("old schools\r\n", DataFile("Schools.tef"));
    EXPECT_EQ("old students\r\n", DataFile("Students.tef"));

    writer.PublishImportFiles();
    EXPECT_EQ("1\r\n", DataFile("Schools.tef"));
    EXPECT_FALSE(Exists("Students.tef"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // Comparing the whole folder also proves that no working file is left over. With a single name
    // expected, the listing order does not matter.
    EXPECT_EQ((std::vector<std::string>{"Schools.tef"}), names);
}

TEST_F(TDEWriterTest, UpdateFileCarriesEveryTableInline)
{
    // Owned by this test and gone before the fixture's writer is, so the writer must drop its
    // pointer in FinishUpdate.
    XTextFile file("", '\t', "", "");
    writer.StartUpdate(&file);
    writer.rows = {{"1", "A"}, {"2", "T"}};
    writer.StartTable("Daily", "Daily.tef");
    writer.BindColumns({"StdKey", "Code"});
    EXPECT_EQ(2, writer.WriteTable("", nullptr));
    writer.EndTable();
    // A table without rows still has to appear, with its column line and the closing asterisk.
    writer.rows = {};
    writer.StartTable("Period", "Period.tef");
    writer.BindColumns({"StdKey"});
    EXPECT_EQ(0, writer.WriteTable("", nullptr));
    writer.EndTable();
    writer.FinishUpdate();

    // The mode outlasts the update; only the file pointer is cleared.
    EXPECT_TRUE(writer.updateMode_);
    EXPECT_EQ(nullptr, writer.updateFile_);
    EXPECT_FALSE(Exists("Daily.tef"));
    std::vector<std::string> updates;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        updates.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(1u, updates.size());
    EXPECT_TRUE(std::regex_match(updates[0], std::regex("Update \\d{14}\\.TDU"))) << updates[0];
    const std::string expected = ExpectedHeaderBlock() + "#pragma update \"<STAMP>\"\r\n\r\n" + ExpectedEnginePragmas()
                                 + Banner() + "// Import Files and Headers\r\n//\r\n\r\n"
                                 + "// Daily\r\nStdKey\tCode\r\n1\tA\r\n2\tT\r\n*\r\n\r\n"
                                 + "// Period\r\nStdKey\r\n*\r\n\r\n" + ExpectedTiming();
    EXPECT_EQ(expected, MaskStamps(ReadFileBytes(dir / updates[0])));
}

TEST_F(TDEWriterTest, FinishExportSavesSettingsAndReportsCompletion)
{
    std::vector<std::pair<std::string, int>> totals;
    QObject::connect(&writer, &TaskBase::writeProgress,
                     [&](const QString& type, int total) { totals.emplace_back(type.toStdString(), total); });
    // Left open on purpose: FinishExport has to clear the headers and the current one itself.
    writer.StartTable("Students", "Students.tef");

    writer.FinishExport();

    EXPECT_TRUE(Exists("SchoolConfig.xml"));
    EXPECT_EQ(0, writer.headers_.Count());
    EXPECT_EQ(nullptr, writer.currentHeader_);
    EXPECT_EQ("Export complete.", writer.progress.back());
    // Completion is the only progress total sent, with -1 in place of a count.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"bridge_complete", -1}}), totals);
}

TEST(TDEWriterLifetime, DestructorLogsItsStartAndEnd)
{
    ScopedTempDir dir;
    // Declared before the writer because the connected lambda still appends to it during
    // destruction.
    std::vector<std::string> lines;
    auto writer = std::make_unique<TestWriter>(dir.Path());
    writer->StartTable("Students", "Students.tef");
    writer->BindColumns({"StdKey"});
    // Connected only after the table is set up, so the two lines counted below come from the
    // destructor alone.
    QObject::connect(writer.get(), &TaskBase::writeLog,
                     [&](int, const QString& message, const QString&) { lines.push_back(message.toStdString()); });

    writer.reset();

    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{2}/\\d{2}/\\d{4}\\|\\d{1,2}:\\d{2}:\\d{2} "
                                                      "TDE Writer Desctructor start")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(".* TDE Writer Destructor end"))) << lines[1];
}

}  // namespace
