// TDEWriter: the rows of a table, into its data file or the update file.
#include "writer/TDEWriter.h"

#include <exception>
#include <string>

#include "utility/ScopeExit.h"
#include "utility/StopRequest.h"
#include "utility/XException.h"
#include "utility/XTextFile.h"
#include "writer/DataAccessField.h"
#include "writer/SISExpHeader.h"

namespace {

const char kNoQuotes[] = "";
const char kUpdatePattern[] = "Update *.TDU";
const char kStampFormat[] = "YYYYMMDDHHNNSS";
constexpr int kStampLength = 14;

// The stamp of an update file's name ("Update " + stamp + ".TDU"), or the
// empty text for another name or digits that are no date and time.
std::string StampOf(const std::string& name, XDateTime& when)
{
    const std::size_t prefix = sizeof "Update " - 1;
    if (name.size() != prefix + kStampLength + 4) {
        return std::string();
    }
    const std::string stamp = name.substr(prefix, kStampLength);
    if (!IsAllDigits(stamp.c_str())) {
        return std::string();
    }
    const auto number = [&stamp](std::size_t at, std::size_t length) { return std::stoi(stamp.substr(at, length)); };
    when = XDateTime(XDate::FromYMD(number(0, 4), number(4, 2), number(6, 2)),
                     XTime((number(8, 2) * 3600 + number(10, 2) * 60 + number(12, 2)) * 1000));
    return stamp == when.Format(kStampFormat).CStr() ? stamp : std::string();
}

// The stamp of a new update file: now, or when the folder holds an update
// file of this second or a later one (runs within one second, a clock put
// back), the second after the latest. Names then never collide and sort in
// the order the files were written.
std::string NewUpdateStamp(const XFileSpec& folder)
{
    const std::string now = XDateTime::Now().Format(kStampFormat).CStr();
    std::string latest;
    XDateTime latestWhen;
    XFolderIterator files(kUpdatePattern, folder, XFolderIterator::kFiles);
    XFileSpec entry;
    for (bool more = files.First(entry); more; more = files.Next(entry)) {
        XDateTime when;
        const std::string stamp = StampOf(entry.name, when);
        if (stamp > latest) {
            latest = stamp;
            latestWhen = when;
        }
    }
    if (latest < now) {
        return now;
    }
    int carry = 0;
    latestWhen.time.Add(XTime(1000), &carry);
    latestWhen.date = XDate(latestWhen.date.DayNumber() + carry);
    return latestWhen.Format(kStampFormat).CStr();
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
            target->Open(GetTableFilePath(dataFile), XFile::kModeReplace, false);
            Log(8, "Opened TDE FIle", "");
        }
        if (prefix.Length() > 0) {
            target->WriteField(prefix);
            target->EndLine();
        }
        Log(8, "Generating TDE Entries", "");
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            ThrowIfStopRequested();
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
            target->Commit(publication_.Files());
            Log(8, XString("Closed Table File. Lines= ") + Decimal(count), "");
        }
    } catch (const XRunFault& e) {
        // Passed on as it is: the guards of the run must not take a lost
        // connection or a disk that refused the file for a failure of this
        // table alone.
        Log(2, XString("Failed with error [") + e.what() + "] while writing file [" + dataFile + "]", "");
        if (target != nullptr) {
            target->Close();
        }
        throw;
    } catch (const std::exception& e) {
        // No failure while the rows are written is a table the source
        // refused: a plain XException, which fails the run.
        if (target != nullptr) {
            target->Close();
        }
        Log(8, XString("Error writing line= ") + Decimal(count), "");
        LogAndThrow(2, XString("Failed with error [") + e.what() + "] while writing file [" + dataFile +
                           "] with query: " + BuildQuery(), "");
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
                publication_.Files().Remove(spec);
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
    const XString stamp(NewUpdateStamp(tdeFolder_).c_str());
    XFileSpec spec(tdeFolder_);
    spec.SetName((XString("Update ") + stamp + ".TDU").CStr());
    file->Open(spec, XFile::kModeReplace, false);
    WriteFileHeader(*file);
    WriteUpdatePragma(*file, stamp);
    file->Write(kBanner);
    file->Write("// Import Files and Headers\r\n//\r\n\r\n");
}

void TDEWriter::WriteUpdatePragma(XFile& file, const XString& stamp)
{
    file.Write("#pragma update \"");
    file.Write(stamp);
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
        // A stopped run publishes nothing more.
        ThrowIfStopRequested();
        WriteTiming(*file);
        if (publication_.Files().IsOpen()) {
            // The file takes its name with the import set, and its marks are
            // committed once the set stands.
            file->Commit(publication_.Files(), platform::Publication::kKeepExisting);
            return;
        }
    } catch (const XException&) {
        file->Close();
        publication_.Cache().Marks().Abandon();
        throw;
    }
    publication_.Cache().Marks().Publish(*file);
}
