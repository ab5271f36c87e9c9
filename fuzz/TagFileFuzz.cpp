// The token reader (XTextFile) and the tag file (XTagFile) over a file
// holding the input. The tag reader walks it as the SchoolConfig.xml reader
// does: each element's attributes, then the rest of its line. A token reader
// with several quote pairs and a learnt separator reads it as fields.
// Checks: no read passes the end of the file; every call that reports
// something read consumed at least one byte (so no caller loops for ever);
// tokens hold only the bytes the reader keeps and never more than the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XTextFile.h"

namespace {

// TAB and 0x20 to 0xFE: control bytes and 0xFF are dropped.
bool IsKeptByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0xFE);
}

void RequireToken(const XString& token, std::size_t size)
{
    fuzz::Require(static_cast<std::size_t>(token.Length()) <= size, "a token is longer than the file");
    for (int i = 0; i < token.Length(); ++i) {
        fuzz::Require(IsKeptByte(token.CStr()[i]), "a token holds a byte the reader drops");
    }
}

// Position after a call that reports success: past where it began, within
// the file.
void RequireProgress(const XFile& file, std::uint64_t before, std::size_t size)
{
    fuzz::Require(file.GetPosition() > before, "a read reported success without consuming a byte");
    fuzz::Require(file.GetPosition() <= size, "a read passed the end of the file");
}

void WalkTags(const XFileSpec& spec, std::size_t size)
{
    XTagFile tags;
    // Wanted text given: the first tag must match; then the rest of its line goes.
    if (tags.OpenRead(spec, "SchoolConfig")) {
        fuzz::Require(tags.GetFile().GetPosition() <= size, "the root's line was passed beyond the end");
    }
    XTagFile all;
    fuzz::Require(all.OpenRead(spec, XString()), "an empty wanted tag did not open at once");
    XTextFile& file = all.GetFile();
    fuzz::Require(file.GetEnd() == size, "the file's end is not its size");
    XString name;
    XString attribute;
    XString value;
    std::uint64_t before = file.GetPosition();
    while (all.ReadTagName(name)) {
        RequireProgress(file, before, size);
        RequireToken(name, size);
        before = file.GetPosition();
        while (all.ReadAttribute(attribute, value)) {
            RequireProgress(file, before, size);
            RequireToken(attribute, size);
            RequireToken(value, size);
            before = file.GetPosition();
        }
        file.SkipToLineEnd();
        fuzz::Require(file.GetPosition() <= size, "skipping a line passed the end of the file");
        before = file.GetPosition();
    }
}

void ReadFields(const XFileSpec& spec, std::size_t size)
{
    // Quote pairs "", '' and (); the apostrophe quotes only at a token's start.
    XTextFile file("\"'(", 0, "\"')", "'");
    file.Open(spec);
    XString token;
    char delimiter = 0;
    std::uint64_t before = file.GetPosition();
    for (;;) {
        if (file.ReadToken("\t,;", token, delimiter)) {
            RequireProgress(file, before, size);
            RequireToken(token, size);
        } else if (file.SkipLineEnds() == 0) {
            break;
        } else {
            RequireProgress(file, before, size);
        }
        before = file.GetPosition();
    }
    fuzz::Require(file.GetPosition() == size, "the fields were not read to the end of the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "input.xml";
    fuzz::WriteWholeFile(path, data, size);
    const XFileSpec spec(path.c_str());
    WalkTags(spec, size);
    ReadFields(spec, size);
    return 0;
}
