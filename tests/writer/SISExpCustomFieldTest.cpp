/*
 * Checks the list of user-defined fields and the text files written from it. Fields are added by
 * name, then written either to a separate configuration file, which the user may edit, or straight
 * into the main export file. The configuration file has two layouts, one for a .txt name and one
 * for a .tde name, with different instructions and endings. Expected output is compared byte for
 * byte, including CRLF line ends, so a change of wording or spacing in the writer has to be made
 * here too.
 */
#include "writer/SISExpCustomField.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

const std::string kHead = std::string(96, '/') + "\r\n";

class SISExpCustomFieldTest : public ::testing::Test {
protected:
    // Returns the bytes found on disk after the write, or a marker when there is no file, so that
    // a missing file and an empty one look different.
    std::string WriteConfig(const SISExpCustomFieldList& list)
    {
        const std::string path = dir / ToStd(list.configFile);
        XFileSet atOnce;
        list.WriteConfigFile(XFileSpec(path.c_str()), atOnce);
        return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string("<none>");
    }

    // GoogleTest builds a new fixture for each test, so a configuration file from one test cannot
    // block the write in another.
    ScopedTempDir dir;
};

TEST_F(SISExpCustomFieldTest, FirstDeclarationOfANameWins)
{
    SISExpCustomFieldList list("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef");
    list.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    list.Add("Bus", "Other", "#custombasicfield", "NOFORMAT", 0);
    // Names are compared with case, so this third field is new, while the second Bus above is
    // dropped along with its title and kind.
    list.Add("bus", "Lower", "#custombasicfield", "NOFORMAT", 0);

    ASSERT_EQ(2, list.Count());
    EXPECT_EQ("Bus Route", ToStd(list.Get<SISExpCustomField>(0)->title));
    EXPECT_EQ("Lower", ToStd(list.Get<SISExpCustomField>(1)->title));
}

TEST_F(SISExpCustomFieldTest, ConfigFileOfATextList)
{
    SISExpCustomFieldList list("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef");
    // The last argument decides whether the line starts out commented: Bus with 1 is written
    // behind slashes, Screen with 0 is active.
    list.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    // The quote inside the title has to disappear, because titles are written between quotes and
    // it would end this one early.
    list.Add("Screen", "5\" Screen", "#custombasicfield", "NOFORMAT", 0);
    // A field without a kind gets no line in the configuration file.
    list.Add("Hidden", "No Kind", "", "NOFORMAT", 0);
    // The header names end up on one line, separated by tabs, ahead of the include of the .tef
    // file.
    list.header.AddField("StdKey");
    list.header.AddField("Bus");

    EXPECT_EQ(kHead
                  + "// Student User-Defined Fields\r\n//\r\n// Instructions:\r\n//\r\n"
                    "// To include a user-defined field in the export:\r\n"
                    "// Listed below are the list of custom fields exported by this bridge.  \r\n"
                    "// You can control many aspects of the custom field:\r\n"
                    "//\t1. If the field you want is listed as #customhiddenfield change it to another field type\r\n"
                    "//\t   if you want it to be displayed.  Or you can change where it appears by changing the type "
                    "of custom field as below:\r\n"
                    "//\t\t#custombasicfield\t\tTo have it appear on the ID tab\r\n"
                    "//\t\t#customschoolfield\t\tTo have it appear on the School tab\r\n"
                    "//\t\t#customcomfield\t\tTo have it appear on the Contact tab\r\n"
                    "//\t\t#custommedfield\t\tTo have it appear in the Medical Section\r\n"
                    "//\t\t#customgradefield \t\tTo have it appear as a Grade column\r\n"
                    "//\t\t#customcndoutfield\t\tTo have it appear in the Conduct Outcomes Section\r\n"
                    "//\t\t#customcndinfield\t\tTo have it appear in the Conduct Incident Section\r\n"
                    "//\t\t#customhiddenfield\t\tTo have it not appear in Tallowmere\r\n"
                    "//\t2. Change the second quoted field on the line to the title you wish the field to appear "
                    "as.\r\n"
                    "//\r\n\r\n"
                    "//#customschoolfield \"Bus\" \"Bus Route\" \"NOFORMAT\"\r\n"
                    "#custombasicfield \"Screen\" \"5 Screen\" \"NOFORMAT\"\r\n"
                    "// Student User-Defined Fields\r\nStdKey\tBus\r\n#include \"StudentCustom.tef\"\r\n*\r\n\r\n",
              WriteConfig(list));
}

TEST_F(SISExpCustomFieldTest, ConfigFileOfATdeListUsesTheLastFieldWithAKind)
{
    SISExpCustomFieldList list("CustomFieldConfig.tde", "Custom Fields", "Custom.tef");
    list.Add("Allergy", "Allergies", "#custommedfield", "NOFORMAT", 1);
    list.Add("Doctor", "Family Doctor", "#custommedfield", "NOFORMAT", 0);
    // Plain comes last but has no kind, so the worked example in the instructions is built from
    // Doctor, the last field that has one. The example replaces its title, Family Doctor, with
    // Health #. This layout ends after the field lines, with no header names and no include.
    list.Add("Plain", "Plain", "", "NOFORMAT", 1);

    EXPECT_EQ(kHead
                  + "// Custom Fields\r\n//\r\n// Instructions:\r\n//\r\n"
                    "// To include a user-defined field in the export:\r\n"
                    "//\t1. Find the line representing the field you wish to define from the list below.  \r\n"
                    "//       Consult your user guide for information on available fields.\r\n"
                    "//\t2. Remove the \"//\" from the start of the line you wish to include.  This lets "
                    "Loomgate\r\n"
                    "//\t\t\"see\" the field during import.\r\n"
                    "//\t3. Change the second quoted field on the line to the title you wish the field to appear\r\n"
                    "//       beside in Tallowmere.  For example, to include Family Doctor as Health #, change "
                    "the\r\n"
                    "//       first field from: \r\n//\r\n"
                    "//           //#custommedfield \"Doctor\" \"Family Doctor\"\r\n"
                    "//\r\n//       to\r\n//\r\n"
                    "//           #custommedfield \"Doctor\" \"Health #\"\r\n"
                    "//\r\n"
                    "//  IMPORTANT: The titles you choose for custom fields must be unique or else the data will "
                    "not\r\n"
                    "//             import correctly.\r\n"
                    "//\r\n\r\n"
                    "//#custommedfield \"Allergy\" \"Allergies\" \"NOFORMAT\"\r\n"
                    "#custommedfield \"Doctor\" \"Family Doctor\" \"NOFORMAT\"\r\n"
                    "\r\n",
              WriteConfig(list));
}

TEST_F(SISExpCustomFieldTest, TdeListWithoutKindsWritesNoFile)
{
    SISExpCustomFieldList list("CustomFieldConfig.tde", "Custom Fields", "Custom.tef");
    // The single field has no kind, so there is neither a line to list nor a field for the
    // example, and no file is created at all.
    list.Add("Plain", "Plain", "", "NOFORMAT", 1);

    EXPECT_EQ("<none>", WriteConfig(list));
}

TEST_F(SISExpCustomFieldTest, ExistingConfigFileIsLeftAlone)
{
    SISExpCustomFieldList list("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef");
    list.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    // The file has to be there before the list is written. Its edited title, My Bus, must survive,
    // so the writer may neither replace the file nor add to it.
    WriteFileBytes(dir / "StudentCustomConfig.txt", "#customschoolfield \"Bus\" \"My Bus\" \"NOFORMAT\"\r\n");

    EXPECT_EQ("#customschoolfield \"Bus\" \"My Bus\" \"NOFORMAT\"\r\n", WriteConfig(list));
}

TEST_F(SISExpCustomFieldTest, MainFileLinesListEveryFieldUncommented)
{
    SISExpCustomFieldList list("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef");
    XFile file;
    file.Open(XFileSpec((dir / "main.txt").c_str()), XFile::kModeWrite, false);
    // The list is still empty at this point, so nothing may be written. The expected text holds
    // the include block once, from the second call.
    list.WriteInclude(file);
    list.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    list.Add("Plain", "Plain", "", "NOFORMAT", 1);
    // In the main file the comment flag has no effect, so Bus appears without slashes although it
    // was added with 1. Plain is listed as well, and its empty kind leaves a line that starts with
    // a space.
    list.WriteFields(file);
    list.WriteInclude(file);
    // Closing comes before the read below, so that buffered output has reached the disk.
    file.Close();

    EXPECT_EQ("#customschoolfield \"Bus\" \"Bus Route\" \"NOFORMAT\"\r\n"
              " \"Plain\" \"Plain\" \"NOFORMAT\"\r\n"
              "// Student User-Defined Fields\r\n#include \"StudentCustomConfig.txt\"\r\n\r\n",
              ReadFileBytes(dir / "main.txt"));
}

TEST_F(SISExpCustomFieldTest, ClearingEmptiesListsButKeepsThem)
{
    SISExpCustomFieldList list("StudentCustomConfig.txt", "Student User-Defined Fields", "StudentCustom.tef");
    list.Add("Bus", "Bus Route", "#customschoolfield", "NOFORMAT", 1);
    list.header.AddField("Bus");
    XVector lists(1);
    // The vector holds the address of a local variable, so clearing may empty the list but must
    // not delete it.
    lists.Append(&list);

    ClearCustomFieldLists(&lists);

    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.names.Count());
    EXPECT_EQ(0, list.header.fields.Count());
    // This works again just because the names were cleared too. A leftover Bus would make the new
    // field a duplicate, and it would be dropped.
    list.Add("Bus", "New Title", "#customschoolfield", "NOFORMAT", 1);
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ("New Title", ToStd(list.Get<SISExpCustomField>(0)->title));
    lists.ReleaseStorage();
}

}  // namespace
