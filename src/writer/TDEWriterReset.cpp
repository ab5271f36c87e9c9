// TDEWriter: whether the stored settings of the output folder still hold,
// and the reset of the folder when they do not: its files leave with the
// run's publication, its working folders once that set stands.
#include "writer/TDEWriter.h"

#include "utility/XException.h"
#include "writer/SchoolConfig.h"

namespace {

const char kFailedTail[] = "\nExiting Extractor.";

// Deletes a listed entry; a folder that is still there afterwards is a
// failure like a file that cannot be removed.
void DeleteEntry(const XFileSpec& entry)
{
    if (!entry.Delete() && entry.Exists()) {
        ThrowError(0, "Could not delete spec: %s", entry.path);
    }
}

}  // namespace

bool TDEWriter::HasConfigurationChanged()
{
    ReadSchoolConfig(tdeFolder_, &configItems_);
    if (configItems_.Count() != 14) {
        return true;
    }
    const struct {
        const char* element;
        const char* attribute;
        XString current;
        const char* text;
    } kCompared[] = {
        {"LastDistrict", "LastDistrictValue", district_, "District Changed. Old="},
        {"LastSchoolNumber", "LastSchoolNumberValue", schoolNumber_, "School Changed. Old="},
        {"SIS", "SISValue", sisName_, "SIS Changed. Old="},
        {"LastSchoolYear", "LastSchoolYearValue", schoolYear_, "Year Changed. Old="},
        {"LastMasterFile", "LastMasterFileValue", masterFile_.path, "MasterFile Changed. Old="},
        {"LastMasterFolder", "LastMasterFolderValue", masterFolder_.path, "MasterFolder Changed. Old="},
        {"LastSecurityFile", "LastSecurityFileValue", securityFile_.path, "Security File Changed. Old="},
        {"LastDSN", "LastDSNValue", GetDSN(), "DSN Changed. Old="},
        {"LastBridgeVersion", "LastBridgeVersionValue", Setting("bridgeVersion_"), "Version Changed. Old="},
    };
    bool changed = false;
    for (int i = 0; i < configItems_.Count(); ++i) {
        const auto* item = configItems_.Get<SchoolConfigItem>(i);
        const XString element = item->GetElement();
        const XString attribute = item->GetAttribute();
        for (const auto& setting : kCompared) {
            if (element.CompareNoCase(setting.element) != 0 || attribute.CompareNoCase(setting.attribute) != 0) {
                continue;
            }
            const XString stored = item->GetValue();
            if (stored.ToLower() != setting.current.ToLower()) {
                changed = true;
                Log(7, XString(setting.text) + stored + " new=" + setting.current, "");
            }
        }
    }
    return changed;
}

void TDEWriter::ResetWithTheSet()
{
    try {
        publication_.ReplaceEarlierState();
    } catch (const XException& e) {
        LogAndThrow(2,
                    XString("Error: Failed while trying to remove TDU Files.\n Please manually remove all .tdu files "
                            "from the Import Directory, and try extracting again.\n")
                        + e.what() + kFailedTail,
                    "");
    }
}

void TDEWriter::DeleteWorkingFolders(XFileSpec folder)
{
    try {
        XFileSpec work(folder);
        Log(8, "Got Parent Folder", "");
        work.AppendFolder("PAT");
        Log(8, "Appended PAT", "");
        if (work.Exists()) {
            Log(8, "Found PAT Folder", "");
            DeleteEntry(work);
            Log(8, "Deleted PAT Folder", "");
        }
        work = folder;
        Log(8, "Reset TDE Folder", "");
        work.AppendFolder("DAT");
        Log(8, "Appended DAT Folder", "");
        if (work.Exists()) {
            Log(8, "Found DAT Folder", "");
            DeleteEntry(work);
            Log(8, "Deleted DAT Folder", "");
        }
        XFileSpec entry;
        XFolderIterator aatp("AATP*", folder, XFolderIterator::kFiles | XFolderIterator::kFolders);
        Log(8, "Assigned AATP Iterator", "");
        for (bool more = aatp.First(entry); more; more = aatp.Next(entry)) {
            Log(8, "Iterating AATP Folder", "");
            DeleteEntry(entry);
            Log(8, "Deleted AATP Folder", "");
        }
        XFolderIterator aatd("AATD*", folder, XFolderIterator::kFiles | XFolderIterator::kFolders);
        Log(8, "Assigned AATD Iterator", "");
        for (bool more = aatd.First(entry); more; more = aatd.Next(entry)) {
            DeleteEntry(entry);
        }
    } catch (const XException& e) {
        // The run has published; what stays is only left over.
        Log(3, XString("The reset of the output folder left an entry behind: ") + e.what(), "");
    }
    // The global folder's cache is that of no later run here; its tables go
    // as the reset always dropped them, now that this run's set stands.
    DropGlobalCacheTables();
}

void TDEWriter::DeleteTDEFiles(XFileSpec folder)
{
    try {
        Log(8, "DeleteTDEFiles: Assigned import folder", "");
        XFolderIterator files("*.tde", folder, XFolderIterator::kFiles);
        XFileSpec entry;
        for (bool more = files.First(entry); more; more = files.Next(entry)) {
            // The message below tells the user to keep this one as well.
            if (StrCompareNoCase(entry.name, "CustomFieldConfig.tde") != 0) {
                entry.Delete();
            }
        }
    } catch (const XException& e) {
        LogAndThrow(2,
                    XString("Error: Failed while trying to remove TDE Files.\n Please manually remove all .tde "
                            "(except for CustomFieldConfig.tde) files from the Import Directory, and try "
                            "extracting again.\n")
                        + e.what() + kFailedTail,
                    "");
    }
}
