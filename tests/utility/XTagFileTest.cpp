/*
 * Writes and reads small tag files that hold one element on each line. kSchoolConfig is both the
 * expected output of the writer and the input of several readers, which ties the two directions
 * together. A reader goes through OpenRead, which checks the root, then ReadTagName, then
 * ReadAttribute until it gives false, then SkipToLineEnd before the next tag name. The remaining
 * tests cover blank lines, truncated files, missing files and a root that does not match.
 */
#include "utility/XTextFile.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class XTagFileTest : public ::testing::Test {
protected:
    XFileSpec Spec(const std::string& relative = "SchoolConfig.xml") const
    {
        return XFileSpec((dir / relative).c_str());
    }

    // Opens a file holding content for reading with the wanted root.
    bool OpenRead(XTagFile& tags, const std::string& content, const char* root)
    {
        // The same file is rewritten on each call, so a test can open several readers one after
        // another with different content.
        WriteFileBytes(dir / "SchoolConfig.xml", content);
        return tags.OpenRead(Spec(), root);
    }

    ScopedTempDir dir;
};

const char kSchoolConfig[] =
    "<SchoolConfig>\r\n"
    "<Item a=\"1\" b=\"x y\"/>\r\n"
    "</SchoolConfig>\r\n";

TEST_F(XTagFileTest, WritesRootElementAndEndTag)
{
    {
        XTagFile tags;
        tags.OpenWrite(Spec(), "SchoolConfig");
        tags.BeginElement("Item");
        tags.WriteAttribute("a", "1");
        tags.WriteAttribute("b", "x y");
        // WriteAttribute leaves the element open, so its end is written straight to the underlying
        // text file.
        tags.GetFile().Write("/>\r\n");
        tags.EndElement("SchoolConfig");
        // Commit follows the end tag, and the block then destroys the writer before the file is
        // read.
        tags.Commit();
    }
    EXPECT_EQ(kSchoolConfig, ReadFileBytes(dir / "SchoolConfig.xml"));
}

TEST_F(XTagFileTest, ReadsBackWhatItWrote)
{
    XTagFile tags;
    ASSERT_TRUE(OpenRead(tags, kSchoolConfig, "SchoolConfig"));
    XString name;
    XString value;
    ASSERT_TRUE(tags.ReadTagName(name));
    EXPECT_EQ("Item", ToStd(name));
    ASSERT_TRUE(tags.ReadAttribute(name, value));
    EXPECT_EQ("a", ToStd(name));
    EXPECT_EQ("1", ToStd(value));
    ASSERT_TRUE(tags.ReadAttribute(name, value));
    EXPECT_EQ("b", ToStd(name));
    EXPECT_EQ("x y", ToStd(value));
    // The "/>" ends the attributes. What remains of the line has to be skipped before the next tag
    // name is read.
    EXPECT_FALSE(tags.ReadAttribute(name, value));
    tags.GetFile().SkipToLineEnd();
    EXPECT_FALSE(tags.ReadTagName(name)) << "the end tag is passed over, then the file ends";
}

TEST_F(XTagFileTest, XmlDeclarationBeforeTheRootIsSkipped)
{
    XTagFile tags;
    const std::string content = std::string("<?xml version=\"1.0\"?>\r\n") + kSchoolConfig;
    ASSERT_TRUE(OpenRead(tags, content, "SchoolConfig"));
    XString name;
    ASSERT_TRUE(tags.ReadTagName(name));
    EXPECT_EQ("Item", ToStd(name));
}

TEST_F(XTagFileTest, RootNameDecidesOpenRead)
{
    XTagFile wrong;
    EXPECT_FALSE(OpenRead(wrong, kSchoolConfig, "Settings"));
    XTagFile caseDiffers;
    // The root name is compared with case.
    EXPECT_FALSE(OpenRead(caseDiffers, kSchoolConfig, "schoolconfig"));

    XTagFile any;
    // With an empty name OpenRead succeeds without reading, so the root is still there as the
    // first tag.
    EXPECT_TRUE(OpenRead(any, kSchoolConfig, ""));
    XString name;
    ASSERT_TRUE(any.ReadTagName(name));
    EXPECT_EQ("SchoolConfig", ToStd(name)) << "an empty wanted name reads nothing";
}

TEST_F(XTagFileTest, MissingFileIsCreatedEmptyAndGivesFalse)
{
    XTagFile tags;
    // The folder "new" is created along with the empty file, but the result is still false because
    // no root can be read.
    EXPECT_FALSE(tags.OpenRead(Spec("new/SchoolConfig.xml"), "SchoolConfig"));
    ASSERT_TRUE(fs::is_regular_file(dir / "new/SchoolConfig.xml"));
    EXPECT_EQ(0u, fs::file_size(dir / "new/SchoolConfig.xml"));
}

TEST_F(XTagFileTest, BlankLinesAfterAnElementArePassed)
{
    XTagFile tags;
    ASSERT_TRUE(OpenRead(tags, "<R>\r\n<A x=\"1\"/>\r\n\r\n\r\n<B y=\"2\"/>\r\n</R>\r\n", "R"));
    XString name;
    XString value;
    ASSERT_TRUE(tags.ReadTagName(name));
    EXPECT_EQ("A", ToStd(name));
    while (tags.ReadAttribute(name, value)) {
    }
    // This passes the line end and the empty lines behind it, so the next read starts at "<B".
    tags.GetFile().SkipToLineEnd();
    ASSERT_TRUE(tags.ReadTagName(name));
    EXPECT_EQ("B", ToStd(name));
}

TEST_F(XTagFileTest, BlankLineMetByReadTagNameEndsTheRead)
{
    XTagFile tags;
    // Here nothing has skipped the blank line, so the search for the root stops at it and OpenRead
    // fails.
    EXPECT_FALSE(OpenRead(tags, "\r\n<R>\r\n", "R"));
}

TEST_F(XTagFileTest, ElementWithoutAttributesKeepsTheSlash)
{
    XTagFile tags;
    ASSERT_TRUE(OpenRead(tags, "<R>\r\n<Name/>\r\n</R>\r\n", "R"));
    XString name;
    XString value;
    ASSERT_TRUE(tags.ReadTagName(name));
    // With no space before it, the slash is read as part of the name; code that compares names
    // must expect this.
    EXPECT_EQ("Name/", ToStd(name));
    EXPECT_FALSE(tags.ReadAttribute(name, value));
}

TEST_F(XTagFileTest, TruncatedFilesEndTheRead)
{
    XTagFile midValue;
    ASSERT_TRUE(OpenRead(midValue, "<R>\r\n<A x=\"1", "R"));
    XString name;
    XString value;
    ASSERT_TRUE(midValue.ReadTagName(name));
    // A value cut off by the end of the file is still delivered; only the following call reports
    // the end.
    ASSERT_TRUE(midValue.ReadAttribute(name, value));
    EXPECT_EQ("1", ToStd(value));
    EXPECT_FALSE(midValue.ReadAttribute(name, value));

    XTagFile afterBracket;
    ASSERT_TRUE(OpenRead(afterBracket, "<R>\r\n<", "R"));
    EXPECT_FALSE(afterBracket.ReadTagName(name)) << "no byte is read twice at the end";
}

}  // namespace
