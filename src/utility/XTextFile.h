#pragma once
// XTextFile reads and writes delimited 8-bit text on an XFile: fields joined
// by one separator and lines ended by CR LF on the way out, tokens with quote
// pairs on the way in; no code-page conversion either way. XTagFile owns an
// XTextFile and keeps one small XML-like file on it: a root element holding
// one element per line. I/O failures are XFile's XExceptions; end of file
// and malformed text are reported through results.

#include <cstdint>
#include <memory>
#include <string>

#include "utility/XFile.h"
#include "utility/XString.h"

class XTextFile : public XFile {
public:
    // The closing quote for openQuotes[i] is closeQuotes[i]. A separator of
    // 0 is learnt from the first delimiter a read meets.
    XTextFile(const char* openQuotes, char separator, const char* closeQuotes,
              const char* noQuoteChars);

    // As XFile::Open; a line left unfinished by an earlier use is dropped.
    void Open(const XFileSpec& fileSpec, int openMode, bool buffered);
    // Opens for reading with the read window; a missing file is created empty.
    void Open(const XFileSpec& fileSpec);

    // Adds the separator unless the line is empty so far, then the text's
    // bytes as they are. The line's fields reach the file's buffer together,
    // at EndLine.
    void WriteField(const XString& text);
    void EndLine();

    // Reads one token that ends at one of the delimiters (consumed), at a
    // line end (left unread) or at the end of the file. Quote characters are
    // never part of the token; control bytes are dropped. False at the end
    // of the file (token and delimiter untouched) or when the line ends
    // before the first character.
    bool ReadToken(const char* delimiters, XString& token, char& delimiter);
    // Skips spaces (not tabs); returns how many.
    int SkipSpaces();
    // Skips the rest of the line and every line end after it; returns the
    // bytes skipped before the line end.
    int SkipToLineEnd();
    // Passes CR LF, CR and LF, one line each; returns how many.
    int SkipLineEnds();
    // True when c opens a quoted run (a no-quote character only when
    // allowed); gives the opening character and its closing partner.
    bool MatchQuote(char c, bool allowNoQuoteChars, char& open, char& close) const;

    int GetLine() const { return line; }
    char GetSeparator() const { return separator; }

private:
    // One byte through the window; false at the end of the file.
    bool ReadByte(char& c);

    std::int32_t line;
    char separator;
    // The fields of the line being written.
    std::string pendingLine;
    XString openQuotes;
    XString closeQuotes;
    XString noQuoteChars;
    bool atLineStart;
};

// Values are written as given: the caller keeps double quotes out of them.
class XTagFile {
public:
    XTagFile();

    // Starts the file's replacement (XFile::kModeReplace) and writes the
    // root start tag line; until Commit the file under the name is the old one.
    void OpenWrite(const XFileSpec& fileSpec, const XString& root);
    void BeginElement(const XString& name);
    void WriteAttribute(const XString& name, const XString& value);
    // Writes the end tag line of the element (the root, in practice).
    void EndElement(const XString& name);
    // Gives the written file its name (XFile::Commit), or hands it to the
    // set, to take its name with the set's other files.
    void Commit();
    void Commit(XFileSet& set);

    // True when the first tag is wanted (byte for byte), or at once when
    // wanted is empty; the rest of the root's line is passed over. A missing
    // file is created empty and gives false.
    bool OpenRead(const XFileSpec& fileSpec, const XString& wanted);
    // The name of the next start tag, passing over end tags and XML
    // declarations; false at the end of the file or at a blank line.
    bool ReadTagName(XString& name);
    // The next attribute of the current tag; false when the tag has no more.
    bool ReadAttribute(XString& name, XString& value);

    // The text file, for finishing element lines and skipping to the next.
    XTextFile& GetFile() { return *file; }

private:
    std::unique_ptr<XTextFile> file;
};
