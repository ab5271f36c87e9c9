// The SchoolConfig.xml reader and writer. The input is read as the file
// itself, through every reader the run uses; it is also cut at NUL bytes
// into values that are written for the settings and read back.
// Checks: a damaged file never crashes a reader; each setting read is a known
// element with its own attribute; what was read writes and reads back the
// same; every value written (any bytes but NUL) reads back exactly, so an
// unchanged setting never looks changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "utility/XException.h"
#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XVector.h"
#include "writer/SchoolConfig.h"

namespace {

SchoolConfigItem* (*const kMakers[])(const XString&) = {
    MakeSISItem,           MakeLastBridgeVersionItem, MakeLastSchoolNumberItem, MakeLastDistrictItem,
    MakeLastSchoolYearItem, MakeLastDSNItem,          MakeLastMasterFileItem,  MakeLastMasterFolderItem,
    MakeLastSecurityFileItem, MakeGlobalFolderItem,   MakeUpdateDateItem,      MakeUpdateDateTimeItem,
    MakeOverlapInDaysItem, MakeLastBridgeLogLevelItem,
};

// The list owns its items; this owner deletes them whatever happens.
class Items {
public:
    Items() : list_(5, CompareSchoolConfigItems) {}
    ~Items() { DeleteSchoolConfigItems(&list_); }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;

    XVector* operator->() { return &list_; }
    XVector* get() { return &list_; }
    const SchoolConfigItem& at(int i) const { return *list_.Get<SchoolConfigItem>(i); }

private:
    XVector list_;
};

XFileSpec Folder(const char* name)
{
    XFileSpec folder((fuzz::ScratchFolder() + name + "/").c_str());
    folder.Create();
    return folder;
}

// The element and attribute names of every setting.
bool IsKnownSetting(const SchoolConfigItem& item)
{
    for (auto make : kMakers) {
        const std::unique_ptr<SchoolConfigItem> known(make(XString()));
        if (known->GetElement() == item.GetElement() && known->GetAttribute() == item.GetAttribute()) {
            return true;
        }
    }
    return false;
}

bool SameItems(const Items& a, const Items& b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (a.at(i).GetElement() != b.at(i).GetElement() || a.at(i).GetAttribute() != b.at(i).GetAttribute() ||
            a.at(i).GetValue() != b.at(i).GetValue()) {
            return false;
        }
    }
    return true;
}

// The file as given, through each reader; then what was read, written anew.
void ReadDamaged(const std::uint8_t* data, std::size_t size)
{
    static const XFileSpec given = Folder("given");
    static const XFileSpec rewritten = Folder("rewritten");
    fuzz::WriteWholeFile(std::string(given.path) + "SchoolConfig.xml", data, size);

    Items read;
    ReadSchoolConfig(given, read.get());
    GetSchoolConfigUpdateDate(given);
    GetSchoolConfigUpdateDateTime(given);
    GetSchoolConfigOverlapInDays(given);
    try {
        GetSchoolConfigGlobalFolder(given);
    } catch (const XException&) {
        // A value the path rules refuse (over the length limit) is thrown to
        // the run, which fails with the file layer's message.
    }

    for (int i = 0; i < read->Count(); ++i) {
        fuzz::Require(IsKnownSetting(read.at(i)), "an element was read as a setting under a wrong name");
    }

    XFileSet atOnce;
    WriteSchoolConfig(rewritten, read.get(), atOnce);
    Items again;
    ReadSchoolConfig(rewritten, again.get());
    fuzz::Require(again->Count() == read->Count() && SameItems(read, again, read->Count()),
                  "settings read from a file do not read back after writing them");
}

void RoundTripValues(const std::uint8_t* data, std::size_t size)
{
    static const XFileSpec folder = Folder("values");
    const std::vector<std::string> values = fuzz::Split(data, size, '\0');
    Items written;
    std::size_t next = 0;
    for (auto make : kMakers) {
        if (next == values.size()) {
            break;
        }
        SetSchoolConfigItem(written.get(), make(values[next++].c_str()));
    }
    XFileSet atOnce;
    WriteSchoolConfig(folder, written.get(), atOnce);
    Items read;
    ReadSchoolConfig(folder, read.get());
    fuzz::Require(read->Count() == written->Count() && SameItems(written, read, written->Count()),
                  "a value written does not read back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadDamaged(data, size);
    RoundTripValues(data, size);
    return 0;
}
