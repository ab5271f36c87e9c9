#include "writer/TDEWriter.h"

#include <gtest/gtest.h>

#include "TestWriter.h"

namespace {

class TDEWriterMainFile : public ::testing::Test {
protected:
    // Writes one part of the main file on its own.
    template <class Write>
    std::string Written(Write write)
    {
        XFileSpec spec((dir / "part.txt").c_str());
        XFile file;
        file.Open(spec, XFile::kModeWrite, false);
        // An exception from the callback leaves here, past Close and the read below; the file
        // object is destroyed on the way out, and the test can then read part.txt itself.
        write(file);
        file.Close();
        return ReadFileBytes(dir / "part.txt");
    }

    ScopedTempDir dir;
    // Unknown to the writer until a test appends its address to customFieldLists_. It is declared
    // before the writer so that it outlives the writer, which then holds a pointer to it.
    SISExpCustomFieldList studentList{"StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef"};
    TestWriter writer{dir.Path()};
};

TEST_F(TDEWriterMainFile, WholeImport)
{
    writer.customFieldLists_.Append(&studentList);
    writer.StartImport();
    // A fixed start, 10 hours and 15 minutes, must appear in the file as 10:15:00.
    writer.startTime_ = XDateTime(XDate::FromYMD(2026, 3, 15), XTime(10 * XTime::kHour + 15 * XTime::kMinute));
    writer.rows = {{"1", "Ames"}};
    writer.StartTable("Students", "Students.tef");
    writer.BindColumns({"StdKey", "LastName"});
    // One call shows up twice in the main file: as a #custombasicfield line and as a third column
    // after the two bound ones. The quotes inside the label are dropped, Locker "No" becoming
    // "Locker No", since the line itself puts the label in quotes.
    writer.AddHeaderField("Locker", "Locker", "Locker \"No\"", "#custombasicfield", "NOFORMAT");
    writer.WriteTable("", nullptr);
    writer.EndTable();
    // This table gets no columns, so the expected text below has no entry for it.
    writer.StartTable("Schools LUT", "");
    writer.EndTable();
    writer.StartTable("Student User-Defined Fields", "StudentCustom.tef");
    studentList.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    // The columns of a custom field table go into its list's own header. The main file only
    // includes the list's configuration file, and the column line stands there.
    studentList.header.AddField("StdKey");
    studentList.header.AddField("Bus");
    writer.EndTable();

    writer.FinishImport();

    const std::string main = ReadFileBytes(dir / "korvadel.TDE");
    // Looked up before masking, which would hide the time.
    EXPECT_NE(std::string::npos, main.find("//  Start: 10:15:00\r\n"));
    const std::string expected = ExpectedHeaderBlock() + ExpectedEnginePragmas() + Banner()
                                 + "// Custom Fields \r\n//\r\n\r\n"
                                 + "#custombasicfield \"Locker\" \"Locker No\" \"NOFORMAT\"\r\n\r\n" + Banner()
                                 + "// Import Files and Headers\r\n//\r\n\r\n"
                                 + "// Students\r\nStdKey\tLastName\tLocker\r\n#include \"Students.tef\"\r\n*\r\n\r\n"
                                 + "// Student User-Defined Fields\r\n#include \"StudentCustomConfig.txt\"\r\n\r\n"
                                 + ExpectedTiming();
    EXPECT_EQ(expected, MaskStamps(main));
    EXPECT_NE(std::string::npos,
              ReadFileBytes(dir / "StudentCustomConfig.txt")
                  .find("//#customschoolfield \"Bus\" \"Bus Route\" \"NOFORMAT\"\r\n"
                        "// Student User-Defined Fields\r\nStdKey\tBus\r\n#include \"StudentCustom.tef\"\r\n*\r\n\r\n"));
}

// A new import must not list the tables and columns of an earlier one again, while the custom
// fields themselves, registered before the start, have to survive it.
TEST_F(TDEWriterMainFile, StartImportEmptiesHeadersAndListColumnsButKeepsFields)
{
    writer.customFieldLists_.Append(&studentList);
    studentList.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    studentList.header.AddField("Bus");
    writer.StartTable("Students", "Students.tef");

    writer.StartImport();

    EXPECT_EQ(0, writer.headers_.Count());
    EXPECT_EQ(0, studentList.header.fields.Count());
    EXPECT_EQ(1, studentList.Count());
}

// Neither table has columns, with or without a data file, so the timing block follows the
// section's heading directly.
TEST_F(TDEWriterMainFile, ImportWithoutColumnsListsNoTable)
{
    writer.StartImport();
    writer.StartTable("Schools LUT", "");
    writer.StartTable("Students", "Students.tef");

    writer.FinishImport();

    const std::string main = MaskStamps(ReadFileBytes(dir / "korvadel.TDE"));
    EXPECT_NE(std::string::npos, main.find("// Import Files and Headers\r\n//\r\n\r\n" + ExpectedTiming()));
}

TEST_F(TDEWriterMainFile, FurtherListsAddImportHints)
{
    SISExpCustomFieldList staffList("StaffCustomConfig.txt", "Staff User-Defined Fields", "StaffCustom.tef");
    writer.customFieldLists_.Append(&studentList);
    writer.customFieldLists_.Append(&staffList);

    // Only the second list needs its hint passed in; with the student list alone, the whole import
    // above matches the block without an argument.
    const std::string expected =
        ExpectedHeaderBlock("//\r\n// If you wish to import Staff User-Defined Fields, please see "
                            "StaffCustomConfig.txt in the folder that\r\n//  contains this file.\r\n");
    EXPECT_EQ(expected, MaskStamps(Written([&](XFile& file) { writer.WriteFileHeader(file); })));
}

TEST_F(TDEWriterMainFile, MissingBuildDateLeavesItsLineEmpty)
{
    // A missing value is written as empty text and its comment line stays, so the header keeps its
    // number of lines.
    writer.values.remove(QStringLiteral("bridgeBuildDate_"));

    const std::string header = Written([&](XFile& file) { writer.WriteFileHeader(file); });

    EXPECT_NE(std::string::npos, header.find("// 1.1.2.2\r\n// \r\n// \r\n// Generated : "));
}

TEST_F(TDEWriterMainFile, EveryPragmaInItsOrder)
{
    // The creator line still names korvadel-de with this empty, so it does not depend on this
    // setting.
    writer.sisName_ = "";
    writer.exportSource_ = "Korvadel";
    writer.verify_ = true;
    writer.schoolName_ = "North High";
    writer.nameFormat_ = "LFM";
    writer.gradesDontCreateSections_ = true;
    writer.termsAreBins_ = true;
    // The five limits get different numbers, so two of them swapped in the output would be
    // noticed.
    writer.maxExpectedTimeSlots_ = 1;
    writer.maxExpectedDays_ = 2;
    writer.maxExpectedTerms_ = 3;
    writer.maxExpectedPeriods_ = 4;
    writer.maxExpectedBins_ = 5;
    writer.quotes_ = "'";
    writer.showInfo_ = true;

    const std::string pragmas = Written([&](XFile& file) { writer.WritePragmas(file); });

    EXPECT_EQ("#pragma creator \"korvadel-de\" \"1.1.2.2\"\r\n\r\n"
              "#pragma exportsource \"Korvadel\"\r\n\r\n"
              "#pragma verify\r\n\r\n"
              "#pragma exportdate \"<TODAY>\"\r\n\r\n"
              "#pragma schoolname \"North High\"\r\n\r\n"
              "#pragma nameformat \"LFM\"\r\n\r\n"
              "#pragma dateformat \"dd/mm/yyyy\"\r\n\r\n"
              "#pragma timeformat \"HH:NN:SS AA\"\r\n\r\n"
              "#pragma datetimeformat \"mm/dd/yyyy HH:NN:SS AA\"\r\n\r\n"
              "#pragma gradesdontcreatesections\r\n\r\n"
              "#pragma attendancedoesntcreatedates\r\n\r\n"
              "#pragma termsarebins\r\n\r\n"
              "#pragma maxexpectedtimeslots \"1\"\r\n\r\n"
              "#pragma maxexpecteddays \"2\"\r\n\r\n"
              "#pragma maxexpectedterms \"3\"\r\n\r\n"
              "#pragma maxexpectedperiods \"4\"\r\n\r\n"
              "#pragma maxexpectedbins \"5\"\r\n\r\n"
              "#pragma quotes '\r\n\r\n"
              "#pragma showinfo\r\n\r\n"
              "#pragma minversion \"7.5.0.0\"\r\n\r\n",
              MaskStamps(pragmas));
}

TEST_F(TDEWriterMainFile, ExportDatePragmaLeavesItsMomentInTheStamp)
{
    const std::string pragmas = Written([&](XFile& file) { writer.WritePragmas(file); });

    // Read after WritePragmas, which leaves its moment in stamp_. Comparing with that instead of
    // the clock keeps the test right when midnight passes in between.
    const std::string date = ToStd(writer.stamp_.date.Format("dd/mm/yyyy"));
    EXPECT_NE(std::string::npos, pragmas.find("#pragma exportdate \"" + date + "\"\r\n\r\n"));
}

TEST_F(TDEWriterMainFile, RetiredCrsKeyInSecKeyStopsThePragmas)
{
    writer.crsKeyInSecKey_ = true;
    writer.termsAreBins_ = true;

    std::string pragmas;
    EXPECT_THROW(pragmas = Written([&](XFile& file) { writer.WritePragmas(file); }), XException);

    // The assignment above never took place because of the exception, so the text comes from the
    // file that Written left behind.
    pragmas = ReadFileBytes(dir / "part.txt");
    const std::string tail = "#pragma termsarebins\r\n\r\n";
    EXPECT_EQ(tail, pragmas.substr(pragmas.size() - tail.size()));
    EXPECT_TRUE(writer.HasLog(2, "CrsKeyInSecKey Pragma is deprecated. Do not use!"));
}

}  // namespace
