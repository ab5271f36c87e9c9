/*
 * Defines each text once as an inline constant, so the files that include it share one object and
 * need no separate definition. The namespaces split the texts by role, but the compiler does not
 * keep the roles apart: all are plain strings, and ParamType::List equals MessageTag::List because
 * both hold "list". Changing a text changes what is sent and what is recognized wherever the
 * constant is used.
 */
#pragma once
// The fixed texts through which the framework, the job and the host name
// things: parameter types, protocol tags, keys of the values map (command
// words, options, switches, groups) and the log constants. Compared exactly
// and case-sensitively, always by text.

#include <QString>
#include <QStringList>

namespace ParamType {
// Label, Header and Switch must stay above NotInUsage, which copies them when it is initialized;
// moved below, they would not be constructed yet.
inline const QString Label = QStringLiteral("label");
inline const QString Header = QStringLiteral("header");
inline const QString List = QStringLiteral("list");
// BridgeBase declares the building parameter with this type and passes the same constant to
// writeList with each school.
inline const QString SchoolList = QStringLiteral("school_list");
inline const QString DistrictList = QStringLiteral("district_list");
inline const QString YearList = QStringLiteral("year_list");
inline const QString Edit = QStringLiteral("edit");
// The one type for which BridgeParam::decodedKey looks at the key; with another type, a key
// holding "encode" gives no decoded key.
inline const QString Password = QStringLiteral("password");
inline const QString Flag = QStringLiteral("flag");
inline const QString FlagText = QStringLiteral("flagtext");
// File and Folder are the two types that BridgeParam::namesPath accepts; a new type for paths has
// to be added there too.
inline const QString File = QStringLiteral("file");
inline const QString Folder = QStringLiteral("folder");
inline const QString Date = QStringLiteral("date");
inline const QString Switch = QStringLiteral("switch");
inline const QString Default = QStringLiteral("default");
// Types the usage text does not list as --key=value options.
inline const QStringList NotInUsage = {Label, Header, Switch};
}  // namespace ParamType

namespace MessageTag {
inline const QString Version = QStringLiteral("version");
inline const QString Params = QStringLiteral("params");
inline const QString HiddenParam = QStringLiteral("hidden_param");
inline const QString List = QStringLiteral("list");
inline const QString SchoolList = QStringLiteral("school_list");
inline const QString DistrictList = QStringLiteral("district_list");
inline const QString YearList = QStringLiteral("year_list");
inline const QString File = QStringLiteral("file");
inline const QString Date = QStringLiteral("date");
inline const QString Test = QStringLiteral("test");
// A group test emits Success with a return of 0 or Fail with a return of 1; an undefined group
// emits neither.
inline const QString Success = QStringLiteral("success");
inline const QString Fail = QStringLiteral("fail");
inline const QString StartProgress = QStringLiteral("start_progress");
inline const QString IncProgress = QStringLiteral("inc_progress");
inline const QString WarnProgress = QStringLiteral("warn_progress");
inline const QString EndProgress = QStringLiteral("end_progress");
inline const QString StartSetting = QStringLiteral("start_setting");
inline const QString Setting = QStringLiteral("setting");
inline const QString EndSetting = QStringLiteral("end_setting");
inline const QString BridgeComplete = QStringLiteral("bridge_complete");
inline const QString Warning = QStringLiteral("warning");
inline const QString Error = QStringLiteral("error");
inline const QString Missing = QStringLiteral("missing");
inline const QString Log = QStringLiteral("log");
}  // namespace MessageTag

namespace Key {
// Command words.
inline const QString Help = QStringLiteral("help");
inline const QString Params = QStringLiteral("params");
inline const QString Test = QStringLiteral("test");
inline const QString Run = QStringLiteral("run");
inline const QString Version = QStringLiteral("version");
inline const QString Defaults = QStringLiteral("defaults");
// The values-map entry of the command word.
inline const QString Command = QStringLiteral("command");
// Groups.
inline const QString Global = QStringLiteral("global");
inline const QString Connection = QStringLiteral("connection");
// Serves as a group and as a parameter key: BridgeBase files its school parameters under it and
// also reads the chosen building from values_ by it. A change moves both.
inline const QString School = QStringLiteral("school");
// Framework options and switches.
inline const QString Group = QStringLiteral("group");
inline const QString ParamKey = QStringLiteral("paramkey");
inline const QString Path = QStringLiteral("path");
inline const QString All = QStringLiteral("all");
inline const QString Demo = QStringLiteral("demo");
inline const QString Att = QStringLiteral("att");
inline const QString Log = QStringLiteral("log");
inline const QString LogPath = QStringLiteral("logpath");
inline const QString Validate = QStringLiteral("validate");
inline const QString InactiveDate = QStringLiteral("inactivedate");
// Values of "log".
inline const QString Off = QStringLiteral("off");
// "off" is also the end of "consoleoff" and "fileoff", so only a comparison of the whole text
// tells the three apart.
inline const QString ConsoleOff = QStringLiteral("consoleoff");
inline const QString FileOff = QStringLiteral("fileoff");
inline const QString Extract = QStringLiteral("extract");
// Parameters of the extractor.
inline const QString Dsn = QStringLiteral("dsn");
inline const QString Year = QStringLiteral("year");
inline const QString District = QStringLiteral("district");
inline const QString User = QStringLiteral("user");
// Must stay what is left of PwdEncode without "encode": "pwdencode" gives "pwd". If only one of
// them changed, decodedKey would name a key that BridgeBase does not read.
inline const QString Pwd = QStringLiteral("pwd");
inline const QString Prefix = QStringLiteral("prefix");
inline const QString PwdEncode = QStringLiteral("pwdencode");
inline const QString FilterPeriod = QStringLiteral("filterperiod");
inline const QString FilterDaily = QStringLiteral("filterdaily");
}  // namespace Key

namespace LogConstant {
// In Qt's formats capital MM is the month and small mm the minutes. 5 March 2024 gives
// "2024-03-05"; with the year first and fixed widths, such texts sort in date order.
inline const QString FileDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString Proprietary = QStringLiteral("proprietary");
inline const QString Separator = QStringLiteral("\t");
}  // namespace LogConstant
