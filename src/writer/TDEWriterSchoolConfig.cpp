// TDEWriter: saving the run's settings into SchoolConfig.xml.
#include "writer/TDEWriter.h"

#include "writer/SchoolConfig.h"

void TDEWriter::SaveSchoolConfig()
{
    // The new settings replace the earlier state of a folder being reset.
    if (publication_.IsResetting()) {
        ResetWithTheSet();
    }
    // The saved dates reach one day back, so the next run overlaps this one.
    XDate date = updateDate_;
    XDateTime dateTime = updateDateTime_;
    if (!date.IsPresent()) {
        date = dateTime.date;
    }
    if (date.IsNull()) {
        date = XDate(0);
    }
    date = XDate(date.DayNumber() - 1);
    if (dateTime.time.IsNull()) {
        dateTime.time = XTime(0);
    }
    dateTime.date = XDate((dateTime.date.IsNull() ? 0 : dateTime.date.DayNumber()) - 1);
    updateDate_ = date;
    updateDateTime_ = dateTime;

    SetSchoolConfigItem(&configItems_, MakeSISItem(sisName_));
    SetSchoolConfigItem(&configItems_, MakeLastBridgeVersionItem(Setting("bridgeVersion_")));
    SetSchoolConfigItem(&configItems_, MakeLastSchoolNumberItem(schoolNumber_));
    SetSchoolConfigItem(&configItems_, MakeLastDistrictItem(district_));
    SetSchoolConfigItem(&configItems_, MakeLastSchoolYearItem(schoolYear_));
    SetSchoolConfigItem(&configItems_, MakeLastDSNItem(GetDSN()));
    SetSchoolConfigItem(&configItems_, MakeLastMasterFileItem(masterFile_.path));
    SetSchoolConfigItem(&configItems_, MakeLastMasterFolderItem(masterFolder_.path));
    SetSchoolConfigItem(&configItems_, MakeLastSecurityFileItem(securityFile_.path));
    SetSchoolConfigItem(&configItems_, MakeGlobalFolderItem(globalFolder_.path));
    SetSchoolConfigItem(&configItems_, MakeUpdateDateItem(date.Format("dd-mmm-yyyy")));
    SetSchoolConfigItem(&configItems_, MakeUpdateDateTimeItem(dateTime.Format("dd-mmm-yyyy hh:nn:ss")));
    SetSchoolConfigItem(&configItems_, MakeOverlapInDaysItem(overlapInDays_));
    SetSchoolConfigItem(&configItems_, MakeLastBridgeLogLevelItem("7"));
    WriteSchoolConfig(tdeFolder_, &configItems_, publication_.Files());
    DeleteSchoolConfigItems(&configItems_);
}
