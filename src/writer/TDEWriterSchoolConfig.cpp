// TDEWriter: saving the run's settings into SchoolConfig.xml.
#include "writer/TDEWriter.h"

#include "writer/SchoolConfig.h"

void TDEWriter::SaveSchoolConfig()
{
    // The new settings replace the earlier state of a folder being reset.
    if (publication_.IsResetting()) {
        ResetWithTheSet();
    }
    // The dates a run stamped are saved one day back, so the next run
    // overlaps this one; a run that sent no attendance keeps the stored
    // ones as it found them. None is saved as the day before day 0, which
    // reads back as none.
    const int back = updateStamped_ ? 1 : 0;
    XDate date = updateDate_;
    XDateTime dateTime = updateDateTime_;
    if (!date.IsPresent()) {
        date = dateTime.date;
    }
    date = date.IsNull() ? XDate(-1) : XDate(date.DayNumber() - back);
    if (dateTime.time.IsNull()) {
        dateTime.time = XTime(0);
    }
    dateTime.date = dateTime.date.IsNull() ? XDate(-1) : XDate(dateTime.date.DayNumber() - back);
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
