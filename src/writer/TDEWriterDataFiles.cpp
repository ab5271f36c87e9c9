// TDEWriter: the rows of a table, into its data file or the update file.
#include "writer/TDEWriter.h"

#include "utility/ScopeExit.h"
#include "utility/XException.h"
#include "utility/XTextFile.h"
#include "writer/DataAccessField.h"
#include "writer/SISExpHeader.h"

namespace {

const char kNoQuotes[] = "";
// An update file is written under its final name and this suffix; the host
// never reads a file that is not complete.
const char kUnfinishedSuffix[] = ".tmp";
const char kUnfinishedPattern[] = "Update *.TDU.tmp";

// The final name of an update file written under the unfinished one.
XFileSpec FinishedName(const XFileSpec& unfinished)
{
    XString name(unfinished.name);
    name.SetLength(name.Length() - static_cast<int>(sizeof kUnfinishedSuffix - 1));
    XFileSpec spec(unfinished);
    spec.SetName(name.CStr());
    return spec;
}

// Removes what an update run that never finished left in the folder.
void RemoveUnfinishedUpdateFiles(const XFileSpec& folder)
{
    XFolderIterator files(kUnfinishedPattern, folder, XFolderIterator::kFiles);
    XFileSpec entry;
    for (bool more = files.First(entry); more; more = files.Next(entry)) {
        entry.Delete();
    }
}

// A TAB, CR or LF left in a value would split the host's record.
XString SingleLine(const XString& value)
{
    XString text(value);
    char* bytes = text.Buffer();
    for (int i = 0; i < text.Length(); ++i) {
        if (bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') {
            bytes[i] = ' ';
        }
    }
    return text;
}

XString Decimal(int value)
{
    return XString(static_cast<std::int32_t>(value));
}

}  // namespace

int TDEWriter::WriteTable(const XString& prefix, RowFilter filter)
{
    SISExpHeader* header = currentHeader_;
    if (header == nullptr) {
        ThrowError(0, "No table was started before TDEWriter::WriteTable.");
    }
    const XString dataFile = header->dataFile;
    // Whatever stops the write, the table must not reach the host as if it
    // were complete.
    auto abandon = [this, header] {
        currentColumn_ = nullptr;
        AbandonTable(header);
    };
    ScopeExit<decltype(abandon)> guard(abandon);

    Log(8, "Opening Table", "");
    OpenTable(true);
    Log(8, XString("Writing ") + dataFile, "");

    XTextFile tableFile(kNoQuotes, '\t', kNoQuotes, kNoQuotes);
    XTextFile* target = updateMode_ ? updateFile_ : &tableFile;
    int count = 0;
    const auto fail = [&](const XString& message) {
        if (target != nullptr) {
            target->Close();
        }
        Log(8, XString("Error writing line= ") + Decimal(count), "");
        LogAndThrow(2, message + dataFile + "] with query: " + BuildQuery(), "");
    };
    try {
        if (updateMode_) {
            Log(8, "Writing TDU File", "");
            if (target == nullptr) {
                ThrowError(0, "The update file is not open.");
            }
            header->WriteHeader(*target);
            Log(8, "Wrote Current Header", "");
        } else {
            Log(8, "Writing TDE File", "");
            target->Open(GetTableFilePath(dataFile), XFile::kModeWrite, false);
            Log(8, "Opened TDE FIle", "");
        }
        if (prefix.Length() > 0) {
            target->WriteField(prefix);
            target->EndLine();
        }
        Log(8, "Generating TDE Entries", "");
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            if (filter != nullptr && !(this->*filter)()) {
                continue;
            }
            if (count == 0) {
                Log(8, "Generating First TDE Entry", "");
            }
            ++count;
            if (count == 1) {
                Log(8, "Line Passed Filter", "");
            }
            for (int i = 0; i < columns_.Count() && columns_.At(i) != nullptr; ++i) {
                currentColumn_ = columns_.Get<ExportFieldBinding>(i);
                WriteColumn(*target, *currentColumn_, count == 1);
            }
            currentColumn_ = nullptr;
            target->EndLine();
        }
        if (updateMode_) {
            Log(8, "Writing tdu footer", "");
            target->Write("*\r\n\r\n");
            Log(8, XString("Finished TDU File. Lines= ") + Decimal(count), "");
        } else {
            Log(8, "Closing Table file", "");
            target->Flush();
            target->Close();
            Log(8, XString("Closed Table File. Lines= ") + Decimal(count), "");
        }
    } catch (const XConnectionLost& e) {
        // Passed on as it is: the guards of the run must not take it for a
        // failure of this table alone.
        Log(2, XString("Failed with error [") + e.what() + "] while writing file [" + dataFile + "]", "");
        if (target != nullptr) {
            target->Close();
        }
        throw;
    } catch (const XException& e) {
        fail(XString("Failed with error [") + e.what() + "] while writing file [");
    } catch (const char* text) {
        fail(XString("Failed with error [") + text + "] while writing file [");
    } catch (...) {
        fail("Failed with unknown error while writing file [");
    }
    guard.Dismiss();
    Log(8, XString("Wrote ") + dataFile, "");
    return count;
}

void TDEWriter::WriteColumn(XTextFile& target, ExportFieldBinding& binding, bool trace)
{
    XString name;
    if (trace) {
        Log(8, "Getting curColumns field...", "");
        name = binding.field != nullptr ? binding.field->GetName() : XString("**Blank FieldName**");
        Log(9, XString("Processing Field = ") + name, "");
    }
    if (binding.formatter != nullptr) {
        if (trace) {
            Log(8, "Getting valueStr", "");
        }
        const XString value = (this->*binding.formatter)();
        if (trace) {
            Log(8, "Got valueStr", "");
        }
        target.WriteField(SingleLine(value));
        if (trace) {
            Log(9, XString("Wrote = ") + name, "");
        }
        return;
    }
    if (trace) {
        Log(8, "Getting command", "");
        Log(8, "Got command", "");
    }
    switch (binding.command) {
    case ExportFieldBinding::kCommandText:
        target.WriteField(SingleLine(binding.text));
        break;
    case ExportFieldBinding::kCommandEndLine:
        target.EndLine();
        break;
    case ExportFieldBinding::kCommandHook:
        FieldHook(binding.field);
        break;
    default:
        break;
    }
    if (trace) {
        Log(8, XString("Wrote Default Value Command ") + Decimal(binding.command) + " for " + name, "");
        Log(8, XString("Wrote the value = ") + binding.text, "");
    }
}

void TDEWriter::AbandonTable(SISExpHeader* header)
{
    for (int i = 0; i < headers_.Count(); ++i) {
        if (headers_.At(i) == header) {
            headers_.RemoveAt(i);
            break;
        }
    }
    if (currentHeader_ == header) {
        currentHeader_ = nullptr;
    }
    if (!updateMode_) {
        try {
            const XFileSpec spec = GetTableFilePath(header->dataFile);
            if (spec.name != nullptr) {
                spec.Delete();
            }
        } catch (const XException& e) {
            Log(3, e.what(), "");
        }
    }
    delete header;
}

void TDEWriter::StartUpdate(XTextFile* file)
{
    updateMode_ = true;
    startTime_ = XDateTime::Now();
    OpenUpdateFile(file);
}

void TDEWriter::OpenUpdateFile(XTextFile* file)
{
    updateFile_ = file;
    RemoveUnfinishedUpdateFiles(tdeFolder_);
    XString name("Update ");
    name += XDateTime::Now().Format("YYYYMMDDHHNNSS");
    name += ".TDU";
    name += kUnfinishedSuffix;
    XFileSpec spec(tdeFolder_);
    spec.SetName(name.CStr());
    file->Open(spec, XFile::kModeWrite, false);
    WriteFileHeader(*file);
    WriteUpdatePragma(*file);
    file->Write(kBanner);
    file->Write("// Import Files and Headers\r\n//\r\n\r\n");
}

void TDEWriter::WriteUpdatePragma(XFile& file)
{
    file.Write("#pragma update \"");
    file.Write(XDateTime::Now().Format("YYYYMMDDHHNNSS"));
    file.Write("\"\r\n\r\n");
    WritePragmas(file);
}

void TDEWriter::FinishUpdate()
{
    if (updateFile_ == nullptr) {
        return;
    }
    XTextFile* file = updateFile_;
    updateFile_ = nullptr;
    try {
        WriteTiming(*file);
    } catch (const XException&) {
        file->Close();
        attendanceMarks_.Abandon();
        throw;
    }
    attendanceMarks_.Publish(*file, FinishedName(file->GetSpec()));
}
