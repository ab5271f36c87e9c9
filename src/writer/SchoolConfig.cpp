/*
 * Stores a folder's settings as XML elements with one attribute each and reads them back.
 * kSettings is the vocabulary for both directions: items are made from it, and elements it lacks
 * are skipped in reading. Reading runs through ForEachSetting, which unescapes each value and
 * hands it to a visitor; the getters for single values read the file anew on each call. Escape and
 * Unescape must stay each other's inverse, or values change between runs.
 */
#include "writer/SchoolConfig.h"

#include <cstring>
#include <string>

#include <QFileInfo>
#include <QString>

#include "utility/LUTEntry.h"
#include "utility/XTextFile.h"
#include "utility/XVector.h"

namespace {

const char kFileName[] = "SchoolConfig.xml";
const char kRoot[] = "SchoolConfig";

// The attribute is stored, not derived from the element, since the names do not all follow one
// pattern: OverlapInDays goes with OverlapValue.
struct Setting {
    const char* element;
    const char* attribute;
};

// In the order the reader tests them.
const Setting kSettings[] = {
    {"LastDSN", "LastDSNValue"},
    {"LastMasterFile", "LastMasterFileValue"},
    {"SIS", "SISValue"},
    {"LastMasterFolder", "LastMasterFolderValue"},
    {"GlobalFolder", "GlobalFolderValue"},
    {"LastDistrict", "LastDistrictValue"},
    {"LastSchoolNumber", "LastSchoolNumberValue"},
    {"LastSchoolYear", "LastSchoolYearValue"},
    {"UpdateDate", "UpdateDateValue"},
    {"UpdateDateTime", "UpdateDateTimeValue"},
    {"OverlapInDays", "OverlapValue"},
    {"LastBridgeVersion", "LastBridgeVersionValue"},
    {"LastBridgeLogLevel", "LastBridgeLogLevelValue"},
    {"LastSecurityFile", "LastSecurityFileValue"},
};

const Setting* FindSetting(const XString& element)
{
    for (const Setting& setting : kSettings) {
        if (element == setting.element) {
            return &setting;
        }
    }
    return nullptr;
}

// element must be one of kSettings, because the lookup result is used without a test. A new Make
// function needs its row in the table first.
SchoolConfigItem* MakeItem(const char* element, const XString& value)
{
    const Setting* setting = FindSetting(element);
    return new SchoolConfigItem(setting->element, setting->attribute, value);
}

const struct {
    char character;
    const char* reference;
} kReferences[] = {
    {'&', "&amp;"}, {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"},
};

// The tag reader drops control bytes and 0xFF (and ends a line at CR or
// LF): such a byte goes out as a numeric reference, so every value reads
// back as written.
bool NeedsNumericReference(char c)
{
    // Where char is signed, 0xFF would be -1 and pass for a control byte, and so would the other
    // bytes from 0x80 up; the cast keeps them apart.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0xFF;
}

XString Escape(const XString& value)
{
    XString escaped;
    // Each source byte is looked at once, so the & of a reference is not escaped again: A&B gives
    // A&amp;B, and a TAB gives &#9;.
    for (const char* p = value.CStr(); *p; ++p) {
        const char* reference = nullptr;
        for (const auto& r : kReferences) {
            if (r.character == *p) {
                reference = r.reference;
            }
        }
        if (reference) {
            escaped += reference;
        } else if (NeedsNumericReference(*p)) {
            escaped += ("&#" + std::to_string(static_cast<unsigned char>(*p)) + ";").c_str();
        } else {
            escaped += XString(*p);
        }
    }
    return escaped;
}

// "&#N;" with N from 1 to 255 at p: the byte, and its length in n; 0 when
// there is none.
char NumericReference(const char* p, std::size_t& n)
{
    if (p[0] != '&' || p[1] != '#') {
        return 0;
    }
    int code = 0;
    std::size_t i = 2;
    // At most three digits are read, so code stays below 1000. For "&#233;" the loop ends with i
    // at 5 on the semicolon, and n becomes 6.
    for (; i < 5 && p[i] >= '0' && p[i] <= '9'; ++i) {
        code = code * 10 + (p[i] - '0');
    }
    // Zero is refused because it would end the string and because 0 is the answer for no
    // reference. What is refused stays in the value as plain text.
    if (i == 2 || p[i] != ';' || code < 1 || code > 255) {
        return 0;
    }
    n = i + 1;
    return static_cast<char>(code);
}

XString Unescape(const XString& value)
{
    XString plain;
    // One pass from left to right, and decoded text is not read again: "&amp;lt;" gives "&lt;" and
    // not "<".
    for (const char* p = value.CStr(); *p;) {
        std::size_t n = 0;
        if (const char byte = NumericReference(p, n)) {
            plain += XString(byte);
            p += n;
            continue;
        }
        bool replaced = false;
        for (const auto& r : kReferences) {
            n = std::strlen(r.reference);
            if (std::strncmp(p, r.reference, n) == 0) {
                plain += XString(r.character);
                p += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            plain += XString(*p++);
        }
    }
    return plain;
}

XFileSpec ConfigFile(XFileSpec folder)
{
    folder.SetName(kFileName);
    return folder;
}

// Walks the settings of the file and calls visit(setting, value) for every
// element that carries its own attribute. visit returns false to stop.
template <class Visit>
void ForEachSetting(const XFileSpec& folder, Visit visit)
{
    // Opening for reading would create a missing file: a run that fails
    // before its end must not leave an empty settings file behind.
    const XFileSpec file = ConfigFile(folder);
    if (!file.Exists()) {
        return;
    }
    XTagFile tags;
    if (!tags.OpenRead(file, kRoot)) {
        return;
    }
    XString element;
    while (tags.ReadTagName(element)) {
        // Only the first attribute of a known element is read; under another name the setting
        // counts as absent.
        if (const Setting* setting = FindSetting(element)) {
            XString attribute;
            XString value;
            // A value that runs into the end of the file was cut off there.
            if (tags.ReadAttribute(attribute, value) && attribute == setting->attribute
                && tags.GetFile().PeekByte() != 0) {
                if (!visit(*setting, Unescape(value))) {
                    return;
                }
            }
        }
        tags.GetFile().SkipToLineEnd();
    }
}

// Goes through the whole file so that the last of several equal elements wins, as in
// ReadSchoolConfig. found tells a missing setting from an empty value.
XString ReadLastValue(const XFileSpec& folder, const char* element, bool& found)
{
    XString result;
    found = false;
    ForEachSetting(folder, [&](const Setting& setting, const XString& value) {
        if (std::strcmp(setting.element, element) == 0) {
            result = value;
            found = true;
        }
        return true;
    });
    return result;
}

}  // namespace

SchoolConfigItem::SchoolConfigItem(const XString& itemElement, const XString& itemAttribute, const XString& itemValue)
    : element(itemElement), attribute(itemAttribute), value(itemValue)
{
}

// Values play no part, so two items for the same element count as equal and one can replace the
// other.
int CompareSchoolConfigItems(const void* a, const void* b)
{
    const XString left = static_cast<const SchoolConfigItem*>(a)->GetElement();
    const XString right = static_cast<const SchoolConfigItem*>(b)->GetElement();
    return CompareByText(&left, &right);
}

// Takes over item and deletes the one it replaces. item must not be in the list already, or it
// would be deleted and then added again.
void SetSchoolConfigItem(XVector* list, SchoolConfigItem* item)
{
    int index = 0;
    if (list->Find(item, &index)) {
        delete list->Get<SchoolConfigItem>(index);
        list->RemoveAt(index);
    }
    list->Add(item);
}

void DeleteSchoolConfigItems(XVector* list)
{
    for (int i = 0; i < list->Count(); ++i) {
        delete list->Get<SchoolConfigItem>(i);
    }
    list->ReleaseStorage();
}

SchoolConfigItem* MakeSISItem(const XString& value) { return MakeItem("SIS", value); }
SchoolConfigItem* MakeLastBridgeVersionItem(const XString& value) { return MakeItem("LastBridgeVersion", value); }
SchoolConfigItem* MakeLastSchoolNumberItem(const XString& value) { return MakeItem("LastSchoolNumber", value); }
SchoolConfigItem* MakeLastDistrictItem(const XString& value) { return MakeItem("LastDistrict", value); }
SchoolConfigItem* MakeLastSchoolYearItem(const XString& value) { return MakeItem("LastSchoolYear", value); }
SchoolConfigItem* MakeLastDSNItem(const XString& value) { return MakeItem("LastDSN", value); }
SchoolConfigItem* MakeLastMasterFileItem(const XString& value) { return MakeItem("LastMasterFile", value); }
SchoolConfigItem* MakeLastMasterFolderItem(const XString& value) { return MakeItem("LastMasterFolder", value); }
SchoolConfigItem* MakeLastSecurityFileItem(const XString& value) { return MakeItem("LastSecurityFile", value); }
SchoolConfigItem* MakeGlobalFolderItem(const XString& value) { return MakeItem("GlobalFolder", value); }
SchoolConfigItem* MakeUpdateDateItem(const XString& value) { return MakeItem("UpdateDate", value); }
SchoolConfigItem* MakeUpdateDateTimeItem(const XString& value) { return MakeItem("UpdateDateTime", value); }
SchoolConfigItem* MakeOverlapInDaysItem(const XString& value) { return MakeItem("OverlapInDays", value); }
SchoolConfigItem* MakeLastBridgeLogLevelItem(const XString& value) { return MakeItem("LastBridgeLogLevel", value); }

// Writes just what the list holds; settings of an earlier file that the list lacks are not carried
// over.
void WriteSchoolConfig(XFileSpec folder, XVector* list, XFileSet& set)
{
    XTagFile tags;
    tags.OpenWrite(ConfigFile(folder), kRoot);
    for (int i = 0; i < list->Count(); ++i) {
        const auto* item = list->Get<SchoolConfigItem>(i);
        tags.BeginElement(item->GetElement());
        tags.WriteAttribute(item->GetAttribute(), Escape(item->GetValue()));
        // The line end is needed: ForEachSetting skips to it after each tag and would pass over a
        // second element on the same line.
        tags.GetFile().Write("/>\r\n");
    }
    tags.EndElement(kRoot);
    tags.Commit(set);
}

void ReadSchoolConfig(XFileSpec folder, XVector* list)
{
    // Emptied first, so a missing file leaves an empty list and no items of another folder.
    DeleteSchoolConfigItems(list);
    ForEachSetting(folder, [&](const Setting& setting, const XString& value) {
        SetSchoolConfigItem(list, new SchoolConfigItem(setting.element, setting.attribute, value));
        return true;
    });
}

XDate GetSchoolConfigUpdateDate(XFileSpec folder)
{
    bool found = false;
    const XString text = ReadLastValue(folder, "UpdateDate", found);
    XDate date;
    // A text that does not parse counts like a missing setting; the default date is returned, not
    // what Parse may have left.
    if (!found || !XDate::Parse(XDateFormat("dd-mmm-yyyy"), text.CStr(), date)) {
        return XDate();
    }
    return date;
}

XDateTime GetSchoolConfigUpdateDateTime(XFileSpec folder)
{
    bool found = false;
    const XString text = ReadLastValue(folder, "UpdateDateTime", found);
    XDateTime result;
    if (found) {
        XDate::Parse(XDateFormat("dd-mmm-yyyy hh:nn:ss"), text.CStr(), result.date);
        XTime::Parse(XTimeFormat("dd-mmm-yyyy hh:nn:ss"), text.CStr(), result.time);
    }
    return result;
}

// Stops at the first element, unlike the other getters: with 3 and then 5 in the file this answers
// 3, while ReadSchoolConfig keeps 5.
XString GetSchoolConfigOverlapInDays(XFileSpec folder)
{
    XString result;
    ForEachSetting(folder, [&](const Setting& setting, const XString& value) {
        if (std::strcmp(setting.element, "OverlapInDays") != 0) {
            return true;
        }
        result = value;
        return false;
    });
    return result;
}

XFileSpec GetSchoolConfigGlobalFolder(XFileSpec folder)
{
    bool found = false;
    XString path = ReadLastValue(folder, "GlobalFolder", found);
    XFileSpec global;
    // The length is tested before the first byte is read, and reading the last byte further down
    // relies on it too. A relative path, or one where no folder stands, gives the same empty
    // result as a missing setting.
    if (!found || path.Length() == 0 || path.CStr()[0] != '/'
        || !QFileInfo(QString::fromLatin1(path.CStr())).isDir()) {
        return global;
    }
    if (path.CStr()[path.Length() - 1] != '/') {
        path += "/";
    }
    global.SetPath(path.CStr());
    return global;
}
