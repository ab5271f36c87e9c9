/*
 * Keeps the title, data file name and column names of a table and writes them as lines of an
 * import file. AddField fixes the column order, and the destructor deletes what it allocated.
 */
#include "writer/SISExpHeader.h"

SISExpHeader::SISExpHeader(const XString& headerTitle, const XString& headerDataFile)
    : title(headerTitle), dataFile(headerDataFile), fields(5)
{
}

SISExpHeader::~SISExpHeader()
{
    DeleteOwnedObjects<SISExpHeaderField>(&fields);
}

void SISExpHeader::AddField(const XString& name)
{
    fields.Append(new SISExpHeaderField(name));
}

void SISExpHeader::WriteHeader(XFile& file) const
{
    file.Write("// ");
    file.Write(title);
    file.Write("\r\n");
    for (int i = 0; i < fields.Count(); ++i) {
        // Putting the TAB before all but the first column avoids a trailing one.
        if (i > 0) {
            file.Write("\t");
        }
        file.Write(fields.Get<SISExpHeaderField>(i)->name);
    }
    file.Write("\r\n");
}

void SISExpHeader::WriteInclude(XFile& file) const
{
    file.Write("#include ");
    file.Write(dataFile.DoubleQuoted());
    file.Write("\r\n");
}

void SISExpHeader::WriteSafeInclude(XFile& file) const
{
    file.Write("#safeinclude ");
    file.Write(dataFile.DoubleQuoted());
    file.Write("\r\n");
}
