/*
 * Writes and reads a small tagged file by passing each piece of markup through one XTextFile,
 * which splits tokens and strips quotes. Writing runs OpenWrite, the elements, EndElement for the
 * root and then Commit; BeginElement leaves its tag open, so the caller finishes it through
 * GetFile. Reading runs OpenRead, then ReadTagName and ReadAttribute, each starting at the byte
 * where the previous call stopped.
 */
#include "utility/XTextFile.h"

XTagFile::XTagFile() : file(std::make_unique<XTextFile>("\"", ' ', "\"", ""))
{
}

void XTagFile::OpenWrite(const XFileSpec& fileSpec, const XString& root)
{
    file->Open(fileSpec, XFile::kModeReplace, false);
    file->Write("<");
    file->Write(root);
    file->Write(">\r\n");
}

void XTagFile::BeginElement(const XString& name)
{
    file->Write("<");
    file->Write(name);
}

void XTagFile::WriteAttribute(const XString& name, const XString& value)
{
    file->Write(" ");
    file->Write(name);
    file->Write("=\"");
    file->Write(value);
    file->Write("\"");
}

void XTagFile::EndElement(const XString& name)
{
    file->Write("</");
    file->Write(name);
    file->Write(">\r\n");
}

void XTagFile::Commit()
{
    file->Commit();
}

void XTagFile::Commit(XFileSet& set)
{
    file->Commit(set);
}

bool XTagFile::OpenRead(const XFileSpec& fileSpec, const XString& wanted)
{
    file->Open(fileSpec);
    if (wanted.Length() == 0) {
        return true;
    }
    XString name;
    if (!ReadTagName(name)) {
        return false;
    }
    file->SkipToLineEnd();
    return name == wanted;
}

bool XTagFile::ReadTagName(XString& name)
{
    XString skipped;
    char delimiter = 0;
    for (;;) {
        if (!file->ReadToken("<", skipped, delimiter)) {
            return false;
        }
        const char next = file->PeekByte();
        if (next != '/' && next != '?') {
            return file->ReadToken(" >", name, delimiter);
        }
        file->SkipToLineEnd();  // an end tag or a declaration
    }
}

bool XTagFile::ReadAttribute(XString& name, XString& value)
{
    const char next = file->PeekByte();
    if (next == '/' || next == '>') {
        return false;
    }
    char delimiter = 0;
    if (!file->ReadToken("=", name, delimiter)) {
        return false;
    }
    // Quotes shield the value, so a slash or space inside them does not end it. In a="v"/> the
    // slash is consumed here and the next call stops at the '>'; in a="v"> the '>' is consumed and
    // the next call fails at the line end.
    return file->ReadToken(" />", value, delimiter);
}
