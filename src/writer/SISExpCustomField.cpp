/*
 * Collects custom field declarations, each name once, and writes them in two forms: as live lines
 * for the main file and as a configuration file with instructions. The list keeps declaration
 * order, while a separate sorted set of name copies finds duplicates, so whatever adds or removes
 * a field has to change both. The include chain runs from the main file to the configuration file
 * and from there to the data file. Loops that write fields stop at the first null entry.
 */
#include "writer/SISExpCustomField.h"

#include <cstring>

#include "utility/LUTEntry.h"
#include "utility/XException.h"

namespace {

const char kHead[] =
    "////////////////////////////////////////////////////////////////////////////////////////////////\r\n";

// A quote inside a value would end its quoted field early.
XString Unquoted(const XString& value)
{
    XString text(value);
    text.RemoveChars("\"");
    return text;
}

void WriteQuoted(XFile& file, const XString& value)
{
    file.Write(" \"");
    file.Write(Unquoted(value));
    file.Write("\"");
}

const char* const kListBlock[] = {
    "// Listed below are the list of custom fields exported by this bridge.  \r\n",
    "// You can control many aspects of the custom field:\r\n",
    "//\t1. If the field you want is listed as #customhiddenfield change it to another field type\r\n",
    "//\t   if you want it to be displayed.  Or you can change where it appears by changing the type of custom "
    "field as below:\r\n",
    "//\t\t#custombasicfield\t\tTo have it appear on the ID tab\r\n",
    "//\t\t#customschoolfield\t\tTo have it appear on the School tab\r\n",
    "//\t\t#customcomfield\t\tTo have it appear on the Contact tab\r\n",
    "//\t\t#custommedfield\t\tTo have it appear in the Medical Section\r\n",
    "//\t\t#customgradefield \t\tTo have it appear as a Grade column\r\n",
    "//\t\t#customcndoutfield\t\tTo have it appear in the Conduct Outcomes Section\r\n",
    "//\t\t#customcndinfield\t\tTo have it appear in the Conduct Incident Section\r\n",
    "//\t\t#customhiddenfield\t\tTo have it not appear in Tallowmere\r\n",
    "//\t2. Change the second quoted field on the line to the title you wish the field to appear as.\r\n",
    "//\r\n\r\n",
};

// Uses one real declaration as the sample in the instructions, first commented out, then live with
// a new title. The caller must have found a field with a kind, since the sample line starts with
// it.
void WriteTdeBlock(XFile& file, const SISExpCustomField& example)
{
    file.Write("//\t1. Find the line representing the field you wish to define from the list below.  \r\n");
    file.Write("//       Consult your user guide for information on available fields.\r\n");
    file.Write("//\t2. Remove the \"//\" from the start of the line you wish to include.  This lets Loomgate\r\n");
    file.Write("//\t\t\"see\" the field during import.\r\n");
    file.Write("//\t3. Change the second quoted field on the line to the title you wish the field to appear\r\n");
    file.Write("//       beside in Tallowmere.  For example, to include ");
    file.Write(example.title);
    file.Write(" as Health #, change the\r\n");
    file.Write("//       first field from: \r\n");
    file.Write("//\r\n");
    file.Write("//           //");
    file.Write(example.kind);
    file.Write(" ");
    file.Write(example.name.DoubleQuoted());
    file.Write(" ");
    file.Write(example.title.DoubleQuoted());
    file.Write("\r\n");
    file.Write("//\r\n");
    file.Write("//       to\r\n");
    file.Write("//\r\n");
    file.Write("//           ");
    file.Write(example.kind);
    file.Write(" ");
    file.Write(example.name.DoubleQuoted());
    file.Write(" \"Health #\"\r\n");
    file.Write("//\r\n");
    file.Write("//  IMPORTANT: The titles you choose for custom fields must be unique or else the data will not\r\n");
    file.Write("//             import correctly.\r\n");
    file.Write("//\r\n\r\n");
}

}  // namespace

SISExpCustomField::SISExpCustomField(const XString& fieldName, const XString& fieldTitle, const XString& fieldKind,
                                     const XString& fieldFormat, int isCommented)
    : name(fieldName), title(fieldTitle), kind(fieldKind), format(fieldFormat), commented(isCommented)
{
}

void SISExpCustomField::WriteLine(XFile& file, bool commentedOut) const
{
    if (commentedOut) {
        file.Write("//");
    }
    file.Write(Unquoted(kind));
    WriteQuoted(file, name);
    WriteQuoted(file, title);
    WriteQuoted(file, format);
    file.Write("\r\n");
}

SISExpCustomFieldList::SISExpCustomFieldList(const XString& configFileName, const XString& title,
                                             const XString& dataFileName)
    : XVector(20), names(20, CompareByText), header(title, dataFileName), configFile(configFileName)
{
}

SISExpCustomFieldList::~SISExpCustomFieldList()
{
    // The fields and the names are separate objects, so each set is freed on its own; the header
    // frees its own columns.
    DeleteOwnedObjects<SISExpCustomField>(this);
    names.DeleteAll<XString>();
}

void SISExpCustomFieldList::Add(const XString& name, const XString& title, const XString& kind,
                                const XString& format, int commented)
{
    if (names.BinarySearch(&name) != nullptr) {
        return;
    }
    // The set gets its own copy of the name, so it does not depend on the lifetime of the field.
    names.Add(new XString(name));
    Append(new SISExpCustomField(name, title, kind, format, commented));
}

// Works from the end, where Add and AddField append, so the earlier entries keep their places.
// With 5 fields and 8 columns, TrimTo(3, 6) takes off two of each. A count already at or below its
// limit is left alone.
void SISExpCustomFieldList::TrimTo(int fieldCount, int columnCount)
{
    while (Count() > fieldCount) {
        auto* field = Get<SISExpCustomField>(Count() - 1);
        int index = 0;
        // The name has to go too, or a later Add of it would be ignored. Its index differs from
        // the field's because names is sorted. The field is deleted last, as the search reads its
        // name.
        if (names.BinarySearch(&field->name, &index) != nullptr) {
            delete names.Get<XString>(index);
            names.RemoveAt(index);
        }
        RemoveAt(Count() - 1);
        delete field;
    }
    while (header.fields.Count() > columnCount) {
        delete header.fields.Get<SISExpHeaderField>(header.fields.Count() - 1);
        header.fields.RemoveAt(header.fields.Count() - 1);
    }
}

void SISExpCustomFieldList::WriteFields(XFile& file) const
{
    for (int i = 0; i < Count() && At(i) != nullptr; ++i) {
        Get<SISExpCustomField>(i)->WriteLine(file, false);
    }
}

bool SISExpCustomFieldList::WriteConfigFile(const XFileSpec& fileSpec, XFileSet& set) const
{
    // Ends up as the last field that has a kind; null when there is none.
    const SISExpCustomField* example = nullptr;
    for (int i = 0; i < Count() && At(i) != nullptr; ++i) {
        if (Get<SISExpCustomField>(i)->kind.Length() > 0) {
            example = Get<SISExpCustomField>(i);
        }
    }
    // Only the text after the last dot counts, and the case must match: "fields.TDE" takes the
    // general instructions.
    const char* dot = std::strrchr(configFile.CStr(), '.');
    const bool tde = dot != nullptr && std::strcmp(dot + 1, "tde") == 0;
    // Comes before the existence test, so the answer is true here even when a file already stands
    // at the name.
    if (tde && example == nullptr) {
        return true;
    }

    // An early way out only; kKeepExisting at the commit covers an entry that appears after this
    // test.
    if (fileSpec.Exists()) {
        return false;
    }
    XFile file;
    file.Open(fileSpec, XFile::kModeReplace, false);
    file.Write(kHead);
    file.Write("// ");
    file.Write(header.title);
    file.Write("\r\n");
    file.Write("//\r\n");
    file.Write("// Instructions:\r\n");
    file.Write("//\r\n");
    file.Write("// To include a user-defined field in the export:\r\n");
    if (tde) {
        WriteTdeBlock(file, *example);
    } else {
        for (const char* line : kListBlock) {
            file.Write(line);
        }
    }
    for (int i = 0; i < Count() && At(i) != nullptr; ++i) {
        const SISExpCustomField* field = Get<SISExpCustomField>(i);
        // Without a kind the line would begin with the quoted name, so such a field is left out.
        if (field->kind.Length() > 0) {
            field->WriteLine(file, field->commented != 0);
        }
    }
    if (tde) {
        file.Write("\r\n");
    }
    // A list without output columns declares its fields but names no data file.
    if (header.fields.Count() > 0) {
        header.WriteHeader(file);
        header.WriteInclude(file);
        file.Write("*\r\n\r\n");
    }
    return file.Commit(set, platform::Publication::kKeepExisting);
}

void SISExpCustomFieldList::WriteInclude(XFile& file) const
{
    if (Count() == 0) {
        return;
    }
    file.Write("// ");
    file.Write(header.title);
    file.Write("\r\n#include ");
    file.Write(configFile.DoubleQuoted());
    file.Write("\r\n\r\n");
}

void ClearCustomFieldLists(XVector* lists)
{
    for (int i = 0; i < lists->Count() && lists->At(i) != nullptr; ++i) {
        auto* list = lists->Get<SISExpCustomFieldList>(i);
        // The lists can be filled again afterwards: with the names gone, Add accepts the same
        // names anew.
        list->names.DeleteAll<XString>();
        DeleteOwnedObjects<SISExpHeaderField>(&list->header.fields);
        DeleteOwnedObjects<SISExpCustomField>(list);
    }
}
