#pragma once
// SchoolConfig.xml keeps one output folder's state from run to run: what the
// last run worked on, the global folder, the update date and date-time from
// which the next run exports attendance, the overlap in days and a log level.
// In memory each setting is a SchoolConfigItem in an XVector sorted by
// element name that owns its items. Values are written as XML character
// references where they hold '&', '"', '<', '>', a control byte or 0xFF, so
// no value can add or change a setting and each reads back as written;
// other bytes are written as they are (Windows-1252).
// File failures are XFile's XExceptions; missing or malformed settings read
// as their defaults.

#include "utility/XDateTime.h"
#include "utility/XFile.h"
#include "utility/XString.h"

class XVector;

class SchoolConfigItem {
public:
    SchoolConfigItem(const XString& element, const XString& attribute, const XString& value);

    XString GetElement() const { return element; }
    XString GetAttribute() const { return attribute; }
    XString GetValue() const { return value; }

private:
    XString element;
    XString attribute;
    XString value;
};

int CompareSchoolConfigItems(const void* a, const void* b);
// Replaces the item of the same element, if any; the list takes ownership.
void SetSchoolConfigItem(XVector* list, SchoolConfigItem* item);
void DeleteSchoolConfigItems(XVector* list);

SchoolConfigItem* MakeSISItem(const XString& value);
SchoolConfigItem* MakeLastBridgeVersionItem(const XString& value);
SchoolConfigItem* MakeLastSchoolNumberItem(const XString& value);
SchoolConfigItem* MakeLastDistrictItem(const XString& value);
SchoolConfigItem* MakeLastSchoolYearItem(const XString& value);
SchoolConfigItem* MakeLastDSNItem(const XString& value);
SchoolConfigItem* MakeLastMasterFileItem(const XString& value);
SchoolConfigItem* MakeLastMasterFolderItem(const XString& value);
SchoolConfigItem* MakeLastSecurityFileItem(const XString& value);
SchoolConfigItem* MakeGlobalFolderItem(const XString& value);
SchoolConfigItem* MakeUpdateDateItem(const XString& value);
SchoolConfigItem* MakeUpdateDateTimeItem(const XString& value);
SchoolConfigItem* MakeOverlapInDaysItem(const XString& value);
SchoolConfigItem* MakeLastBridgeLogLevelItem(const XString& value);

// The folder is the output folder; the file is "SchoolConfig.xml" in it,
// given its name at once, or with the set's other files when the set is
// open.
void WriteSchoolConfig(XFileSpec folder, XVector* list, XFileSet& set);
void ReadSchoolConfig(XFileSpec folder, XVector* list);
XDate GetSchoolConfigUpdateDate(XFileSpec folder);
XDateTime GetSchoolConfigUpdateDateTime(XFileSpec folder);
XString GetSchoolConfigOverlapInDays(XFileSpec folder);
// The saved global folder when it is an absolute path to an existing
// folder; otherwise the empty spec.
XFileSpec GetSchoolConfigGlobalFolder(XFileSpec folder);

