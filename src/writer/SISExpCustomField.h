#pragma once
// User-defined (custom) field declarations. A SISExpCustomFieldList is itself
// the vector of its declarations and owns them and its name set; the first
// declaration of a name wins. A list may carry a configuration file that the
// writer creates once next to the import files and then leaves to the user.
// Write failures are the file layer's XExceptions.

#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XVector.h"
#include "writer/SISExpHeader.h"

class SISExpCustomField {
public:
    SISExpCustomField(const XString& fieldName, const XString& fieldTitle, const XString& fieldKind,
                      const XString& fieldFormat, int isCommented);
    virtual ~SISExpCustomField() = default;

    // kind "name" "title" "format" and CR LF, "//" first when commented;
    // double quotes inside the values are dropped.
    void WriteLine(XFile& file, bool commentedOut) const;

    XString name;
    XString title;
    XString kind;
    XString format;
    int commented;
};

// The elements are SISExpCustomField records in declaration order.
class SISExpCustomFieldList : public XVector {
public:
    SISExpCustomFieldList(const XString& configFileName, const XString& title, const XString& dataFileName);
    ~SISExpCustomFieldList() override;

    // Ignored when the name (exact bytes) was declared before.
    void Add(const XString& name, const XString& title, const XString& kind, const XString& format,
             int commented);
    // Takes back what was added after the list held fieldCount declarations
    // and its header columnCount columns (a table that failed).
    void TrimTo(int fieldCount, int columnCount);
    // Every declaration, uncommented: the main file's custom-field block.
    void WriteFields(XFile& file) const;
    // Creates the configuration file at fileSpec unless something exists
    // there; a name ending in ".tde" is written only when a field has a kind.
    // The file is written whole and then given its name (at once, or with
    // the set's other files when the set is open), never through a symbolic
    // link, never over an entry that appears meanwhile. False when an entry
    // of any kind stood at the name and was left as it was (the user's
    // copy).
    bool WriteConfigFile(const XFileSpec& fileSpec, XFileSet& set) const;
    // The main file's include of the configuration file; nothing without fields.
    void WriteInclude(XFile& file) const;

    // XString records sorted by CompareByText; owned.
    XVector names;
    // The list's own table: title, data file and output columns.
    SISExpHeader header;
    XString configFile;
    // The commented value the data-access layer gives the fields it adds.
    bool commentFields = true;
};

// For each list up to the first null entry: deletes its names, its header's
// column names and its fields; the lists themselves stay.
void ClearCustomFieldLists(XVector* lists);
