/*
 * Carries a run of the import-file writer from start to publication, and builds each table's
 * header and column bindings on the way. StartWriter settles whether the folder starts over and
 * from which dates to read; StartImport then clears the table state of an earlier run. For each
 * table, StartTable makes the current header, and the header and binding calls that follow fill it
 * and the shared column list. FinishImport writes the main and custom field files, and
 * FinishExport saves the settings before it publishes.
 */
#include "writer/TDEWriter.h"

#include "utility/LUTEntry.h"
#include "utility/StopRequest.h"
#include "utility/XException.h"
#include "writer/DataAccessField.h"
#include "writer/QStringToXString.h"
#include "writer/SISExpHeader.h"
#include "writer/SchoolConfig.h"

TDEWriter::TDEWriter()
    : dateFormat_("mm/dd/yyyy"),
      timeFormat_("HH:NN:SS AA"),
      dateTimeFormat_("mm/dd/yyyy HH:NN:SS AA"),
      customFields_("", "", ""),
      customFieldLists_(1),
      dailyHeaderNames_(1, CompareByText),
      periodHeaderNames_(1, CompareByText),
      columns_(5),
      headers_(5)
{
    // The set holds this name before any attendance is read; the destructor frees it with the
    // names added later.
    dailyHeaderNames_.Add(new XString("AttTimeFrameRef"));
}

TDEWriter::~TDEWriter()
{
    Log(7, StampNow() + "TDE Writer Desctructor start", "");
    dailyHeaderNames_.DeleteAll<XString>();
    periodHeaderNames_.DeleteAll<XString>();
    DeleteOwnedObjects<SISExpHeader>(&headers_);
    currentHeader_ = nullptr;
    DeleteFieldBindings(&columns_);
    Log(7, StampNow() + "TDE Writer Destructor end", "");
}

// Only the bindings are freed, since their fields belong to the query plan. The storage goes last
// because the loop still reads the pointers from it.
void DeleteFieldBindings(XVector* bindings)
{
    for (int i = 0; i < bindings->Count(); ++i) {
        delete bindings->Get<ExportFieldBinding>(i);
    }
    bindings->ReleaseStorage();
}

XString TDEWriter::Setting(const char* key) const
{
    if (settings_ == nullptr) {
        return XString();
    }
    return QStringToXString(settings_->value(QString::fromLatin1(key)));
}

void TDEWriter::FieldHook(DataAccessField*) {}

void TDEWriter::SpareHook() {}

void TDEWriter::StartWriter()
{
    Log(7, "Starting TDE Writer", "");
    globalFolder_ = GetSchoolConfigGlobalFolder(tdeFolder_);
    // The publication's owner judges every reason to start the folder over:
    // the settings now, the attendance cache where a run opens it.
    const bool changed = HasConfigurationChanged();
    Log(7, changed ? "Bridge Configuration Changed." : "Bridge Configuration Did Not Change.", "");
    // The earlier files stay, for the host and for a run that fails, until
    // a reset's set replaces them.
    publication_.StartOverForSettings(changed);
    // A reset reads from no date: the stored ones answer none now, and a
    // stale date-time would bring the old date back at the save.
    updateDate_ = StoredUpdateDate();
    updateDateTime_ = StoredUpdateDateTime();
    Log(7, XString("Import Folder: ") + tdeFolder_.path, "");
}

void TDEWriter::StartImport()
{
    const XString method("TDEWriter::StartImport");
    Log(7, "Starting Import", method);
    updateMode_ = false;
    startTime_ = XDateTime::Now();
    Log(8, "Clear Headers", method);
    DeleteOwnedObjects<SISExpHeader>(&headers_);
    currentHeader_ = nullptr;
    Log(8, "Clear Custom Field Lists", method);
    // The lists are borrowed and stay registered; only their fields are deleted. The loop ends at
    // the first null entry.
    for (int i = 0; i < customFieldLists_.Count() && customFieldLists_.At(i) != nullptr; ++i) {
        DeleteOwnedObjects<SISExpHeaderField>(&customFieldLists_.Get<SISExpCustomFieldList>(i)->header.fields);
    }
    Log(8, "Start Import finished", method);
}

void TDEWriter::FinishImport()
{
    Log(8, "Begin Finish Import", "TDEWriter::FinishImport");
    ThrowIfStopRequested();
    WriteMainFile();
    WriteCustomFieldFiles();
}

// The settings are saved first so that their file joins the set being published. If publishing
// throws, the headers stay until the next StartImport or the destructor, and no completion is
// signalled.
void TDEWriter::FinishExport()
{
    SaveSchoolConfig();
    PublishImportFiles();
    DeleteOwnedObjects<SISExpHeader>(&headers_);
    currentHeader_ = nullptr;
    Log(5, "Export complete.", "");
    emit writeProgress(QStringLiteral("bridge_complete"), -1);
}

void TDEWriter::StartTable(const XString& title, const XString& file)
{
    currentFile_ = file;
    currentTitle_ = title;
    PutJobText(XString("Reading ") + title + "...");
    currentHeader_ = new SISExpHeader(title, file);
    headers_.Append(currentHeader_);
}

void TDEWriter::AddHeaderField(const char* columnName, const char* customName, const char* customTitle,
                               const char* customKind, const char* customFormat)
{
    // A column added before any StartTable is dropped silently, while the custom field below is
    // still recorded.
    if (columnName != nullptr && currentHeader_ != nullptr) {
        currentHeader_->AddField(columnName);
    }
    if (customName != nullptr) {
        customFields_.Add(customName, customTitle, customKind, customFormat, 1);
    }
}

// Call order is column order. The attendance fill takes names from the header and values from the
// bindings that have a formatter, so both must be added in the same sequence.
void TDEWriter::AddFieldBinding(DataAccessField* field, const XString& text, ValueFormatter formatter, int command)
{
    columns_.Append(new ExportFieldBinding(field, text, formatter, command));
}

void TDEWriter::FinishTable()
{
    Log(8, XString("Finished ") + currentTitle_ + " table/query.", "");
}

void TDEWriter::PublishImportFiles()
{
    // The last moment a stop undoes the run; once the files take their
    // names, the run has happened.
    ThrowIfStopRequested();
    KeepTheFolder();
    Log(8, "Publishing the import files", "");
    // Read before publishing, so the answer does not depend on the state Publish leaves behind. A
    // Publish that throws skips the deletion below.
    const bool reset = publication_.IsResetting();
    publication_.Publish();
    if (reset) {
        DeleteWorkingFolders(tdeFolder_);
    }
}

XFileSpec TDEWriter::GetTableFilePath(const XString& fileName) const
{
    XFileSpec spec(tdeFolder_);
    spec.SetName(fileName.CStr());
    return spec;
}
