// Whole runs of the real executable on samples holding hostile values
// (sample/variants/*-hostile-text*.sql): control characters, a NUL, a 10 MB
// text, bytes that are not UTF-8, letters beyond Windows-1252, numbers at
// the limits of their types, dates before 1900 and after 9999. The run
// succeeds, every data file keeps one record per CR LF line with its
// header's number of fields, and each value is written as the exports write
// text; a value no host date can hold fails the run with a clear message.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

const char kStudentKey[] = "2147483647";
const char kStaffKey[] = "-2147483648";

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The CR LF lines of a file written by the run. Fails the test where a CR
// or LF stands alone or a NUL appears: the host would split a record there.
std::vector<std::string> RecordLines(const std::string& name, const std::string& bytes)
{
    if (bytes.empty()) {
        return {};
    }
    EXPECT_EQ(std::string::npos, bytes.find('\0')) << name << " holds a NUL";
    EXPECT_EQ("\r\n", bytes.substr(bytes.size() < 2 ? 0 : bytes.size() - 2)) << name << " does not end a line";
    std::vector<std::string> lines = Split(bytes.substr(0, bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(std::string::npos, lines[i].find_first_of("\r\n"))
            << name << " line " << i + 1 << " holds a lone CR or LF";
    }
    return lines;
}

// A data file read back: its header's column names and its records.
struct DataFile {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> records;
};

void ExpectFieldCounts(const std::string& name, const DataFile& file)
{
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        EXPECT_EQ(file.columns.size(), file.records[i].size())
            << name << " record " << i + 1 << " has the wrong number of fields";
    }
}

// Adds every data file (.tef) a file includes, each checked line by line
// against the header line above its #include; follows the includes of an
// included text file (the custom-field list holds one).
void CollectDataFiles(const std::string& folder, const std::string& name, std::map<std::string, DataFile>& files)
{
    const std::vector<std::string> lines = RecordLines(name, ReadFileBytes(folder + "/" + name));
    const std::string include = "#include \"";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind(include, 0) != 0) {
            continue;
        }
        const std::string included = lines[i].substr(include.size(), lines[i].size() - include.size() - 1);
        if (included.size() < 4 || included.substr(included.size() - 4) != ".tef") {
            CollectDataFiles(folder, included, files);
            continue;
        }
        DataFile& file = files[included];
        file.columns = Split(lines[i - 1], "\t");
        for (const std::string& line : RecordLines(included, ReadFileBytes(folder + "/" + included))) {
            file.records.push_back(Split(line, "\t"));
        }
        ExpectFieldCounts(included, file);
    }
}

// Every section of an update file: a comment, the header line, the records
// and a line "*".
void ExpectUpdateFileRecords(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    const std::vector<std::string> lines = RecordLines(name, ReadFileBytes(path));
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i - 1].rfind("// ", 0) != 0 || lines[i].empty() || lines[i][0] == '/' || lines[i][0] == '#') {
            continue;
        }
        DataFile section;
        section.columns = Split(lines[i], "\t");
        for (++i; i < lines.size() && lines[i] != "*"; ++i) {
            section.records.push_back(Split(lines[i], "\t"));
        }
        ExpectFieldCounts(name + " " + section.columns[0], section);
    }
}

// The value of a column in the record whose first field is the key; "<none>"
// when no such record or column exists.
std::string FieldOf(const DataFile& file, const std::string& key, const std::string& column)
{
    for (std::size_t c = 0; c < file.columns.size(); ++c) {
        if (file.columns[c] != column) {
            continue;
        }
        for (const std::vector<std::string>& record : file.records) {
            if (!record.empty() && record[0] == key && c < record.size()) {
                return record[c];
            }
        }
    }
    return "<none>";
}

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Runs on the sample, expects success, and reads back every data file,
// checking each written file's lines and fields.
std::map<std::string, DataFile> RunSucceedsWithSoundFiles(SampleRun& run)
{
    const ProgramResult result = run.Run();
    EXPECT_EQ(0, result.exitCode) << result.err;
    const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
    EXPECT_NE(std::string::npos, status.find("Succeeded")) << status;

    std::map<std::string, DataFile> files;
    CollectDataFiles(run.Folder(), "Korvadel.TDE", files);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(run.Folder())) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tef") {
            EXPECT_EQ(1u, files.count(name)) << name << " is written but never included";
        }
        if (name.rfind("Update ", 0) == 0) {
            ExpectUpdateFileRecords(entry.path().string());
        }
    }
    return files;
}

class HostileTextRun : public ::testing::TestWithParam<TestDriver> {};

TEST_P(HostileTextRun, NewerLayoutSucceedsAndKeepsEveryRecordOnOneLine)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew}, "new-hostile-text");
    if (!sample) {
        return;
    }
    const bool sqlite = GetParam() == TestDriver::kSqlite;
    SampleRun run(*sample);
    std::map<std::string, DataFile> files = RunSucceedsWithSoundFiles(run);

    // The exports drop a TAB from a value and make a CR or LF a blank; text
    // Windows-1252 cannot carry gives one '?' a character.
    const DataFile& students = files["Students.tef"];
    EXPECT_EQ("TabLast", FieldOf(students, kStudentKey, "StdLastName"));
    EXPECT_EQ("Line Break", FieldOf(students, kStudentKey, "StdFirstName"));
    const std::string note = FieldOf(students, kStudentKey, "StdNote");
    EXPECT_TRUE(note == Repeated("Abc", 2621440)) << "a note of " << note.size() << " bytes";
    EXPECT_EQ("-2147483648", FieldOf(students, kStudentKey, "StdEthnicity"));
    // SQLite's driver reads a column declared INTEGER as 32 bits: the largest
    // 64-bit value arrives as its low half. PostgreSQL's BIGINT comes whole.
    EXPECT_EQ(sqlite ? "-1" : "9223372036854775807", FieldOf(students, kStudentKey, "StdFK_ADVANCED_PLACEMENT"));
    EXPECT_EQ("01/03/1850", FieldOf(students, kStudentKey, "StdBirthDate"));
    // A date after 9999 is no date to a date column.
    EXPECT_EQ("", FieldOf(students, kStudentKey, "StdEnterDate"));
    if (sqlite) {
        // PostgreSQL refuses both in a text. SQLite's driver hands over the
        // text up to the NUL.
        EXPECT_EQ("Nul", FieldOf(students, kStudentKey, "StdMiddleName"));
        EXPECT_EQ("Nick?(?A", FieldOf(students, kStudentKey, "StdNickname"));
    }

    const DataFile& contacts = files["StudentCon.tef"];
    EXPECT_EQ("Carriage Alone", FieldOf(contacts, kStudentKey, "ConFirstName"));
    EXPECT_EQ("Cr  Lf", FieldOf(contacts, kStudentKey, "ConLastName"));
    EXPECT_EQ("-2147483648", FieldOf(contacts, kStudentKey, "ConCallOrder"));

    // A grade beyond 32 bits reads as the smallest 32-bit value, as every
    // integer reading of an out-of-range number does.
    EXPECT_EQ("-2147483648", FieldOf(files["StudentGrades.tef"], kStudentKey, "GrdValue"));

    const DataFile& staff = files["Staff.tef"];
    EXPECT_EQ("??", FieldOf(staff, kStaffKey, "StaffFirstName"));
    EXPECT_EQ("Smile?", FieldOf(staff, kStaffKey, "StaffLastName"));
    // Before 1600 there is no date to write.
    EXPECT_EQ("", FieldOf(staff, kStaffKey, "StaffBirthDate"));
    EXPECT_EQ("9999/12/31 0:00:00", FieldOf(staff, kStaffKey, "StaffHireDate"));

    // A date after 9999 where the export reads a date and time. SQLite's
    // driver hands over the year, which no date of the host can hold: the
    // run fails, says which file and why, and leaves the earlier run's file
    // as it was. psqlODBC hands over no date.
    sample->db.Run("UPDATE STAFF SET LEFT_DATE = '12000-06-30' WHERE PK_ID = " + std::string(kStaffKey));
    const std::string staffBefore = ReadFileBytes(run.Folder() + "/Staff.tef");
    const ProgramResult next = run.Run();
    const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
    if (sqlite) {
        EXPECT_NE(0, next.exitCode);
        EXPECT_NE(std::string::npos, status.find("Failed")) << status;
        EXPECT_NE(std::string::npos, status.find("overflowed")) << status;
        EXPECT_NE(std::string::npos, status.find("[Staff.tef]")) << status;
        EXPECT_EQ(staffBefore, ReadFileBytes(run.Folder() + "/Staff.tef"));
        EXPECT_FALSE(std::filesystem::exists(run.Folder() + "/Staff.tef.partial"));
    } else {
        EXPECT_EQ(0, next.exitCode) << next.err;
        files.clear();
        CollectDataFiles(run.Folder(), "Korvadel.TDE", files);
        EXPECT_EQ("", FieldOf(files["Staff.tef"], kStaffKey, "StaffLeaveDate"));
    }
}

TEST_P(HostileTextRun, OlderLayoutSucceedsAndKeepsEveryRecordOnOneLine)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kOld}, "old-hostile-text");
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    std::map<std::string, DataFile> files = RunSucceedsWithSoundFiles(run);

    const DataFile& students = files["Students.tef"];
    EXPECT_EQ("TabLast", FieldOf(students, "S1090", "StdLastName"));
    EXPECT_EQ("Line Break", FieldOf(students, "S1090", "StdFirstName"));
    EXPECT_EQ("Cr  Lf", FieldOf(students, "S1090", "StdNote"));
    EXPECT_EQ("??", FieldOf(students, "S1090", "StdSuffix"));
    EXPECT_EQ("01/03/1850", FieldOf(students, "S1090", "StdBirthDate"));
    EXPECT_EQ("", FieldOf(students, "S1090", "StdEnterDate"));
    if (GetParam() == TestDriver::kSqlite) {
        EXPECT_EQ("Nul", FieldOf(students, "S1090", "StdMiddleName"));
        EXPECT_EQ("Nick?(?A", FieldOf(students, "S1090", "StdNickname"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, HostileTextRun, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
