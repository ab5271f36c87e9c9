#pragma once
// The header of one table of an import: its title, the name of its data file
// and its column names in column order. A header owns its column names. The
// write operations put the header's lines into an open file and throw the
// file layer's XException when a write fails.

#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XVector.h"

class SISExpHeaderField {
public:
    explicit SISExpHeaderField(const XString& fieldName) : name(fieldName) {}
    virtual ~SISExpHeaderField() = default;

    XString name;
};

class SISExpHeader {
public:
    SISExpHeader(const XString& headerTitle, const XString& headerDataFile);
    virtual ~SISExpHeader();
    SISExpHeader(const SISExpHeader&) = delete;
    SISExpHeader& operator=(const SISExpHeader&) = delete;

    void AddField(const XString& name);
    // "// " + title, then the column names joined by TAB; each line ends in CR LF.
    void WriteHeader(XFile& file) const;
    // "#include" or "#safeinclude" and the data file's name in double quotes.
    void WriteInclude(XFile& file) const;
    void WriteSafeInclude(XFile& file) const;

    XString title;
    XString dataFile;
    bool safeInclude = false;
    // SISExpHeaderField records in column order; owned.
    XVector fields;
};

// Deletes every non-null element as T (through its virtual destructor),
// frees the storage and leaves the vector empty.
template <class T>
void DeleteOwnedObjects(XVector* vector)
{
    for (int i = 0; i < vector->Count(); ++i) {
        delete vector->Get<T>(i);
    }
    vector->ReleaseStorage();
}
