// The fill's column mapping: which cached value each attendance column sets,
// range columns expanded into one row per period.
#include "attendance/AttendanceFill.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "attendance/HeaderNames.h"

namespace Attendance {

namespace {

// The widest range stored; a wider one is refused rather than flooding the
// cache with rows.
constexpr std::int64_t kMaxRangeRows = 1000;

enum class Effect {
    kText,          // sets the row's field
    kUntestedText,  // sets the row's field, once reported as untested
    kDate,
    kPeriodKey,
    kDailyKey,
    kRangeStart,
    kRangeEnd,
    kCount,  // absent or tardy from a count, excused from whether it is "0"
};

struct ColumnRule {
    const char* name;  // upper case
    Effect effect;
    // The field a text or count column sets.
    const char* Row::*field;
    // A range's header name and whether it joins the daily set; a count's
    // excused value when it is "0" and otherwise.
    const char* first;
    const char* second;
};

const char kDailySet[] = "daily";

const ColumnRule kColumnRules[] = {
    {"ATTSTDREF", Effect::kText, &Row::studentKey, nullptr, nullptr},
    {"ATTDATE", Effect::kDate, nullptr, nullptr, nullptr},
    {"ATTPERREF", Effect::kPeriodKey, nullptr, nullptr, nullptr},
    {"ATTSECREF", Effect::kPeriodKey, nullptr, nullptr, nullptr},
    {"ATTTIMESLOT", Effect::kPeriodKey, nullptr, nullptr, nullptr},
    {"ATTTIMEFRAMEREF", Effect::kDailyKey, nullptr, nullptr, nullptr},
    {"ATTATTCODEREF", Effect::kText, &Row::newCode, nullptr, nullptr},
    {"ATTATTREASONREF", Effect::kText, &Row::reason, nullptr, nullptr},
    {"ATTSTARTPERREF", Effect::kRangeStart, nullptr, "AttPerRef", nullptr},
    {"ATTENDPERREF", Effect::kRangeEnd, nullptr, "AttPerRef", nullptr},
    {"ATTSTARTTIMESLOT", Effect::kRangeStart, nullptr, "AttTimeSlot", kDailySet},
    {"ATTENDTIMESLOT", Effect::kRangeEnd, nullptr, "AttTimeSlot", kDailySet},
    {"ATTEXCUSED", Effect::kText, &Row::excused, nullptr, nullptr},
    {"ATTABS", Effect::kText, &Row::absent, nullptr, nullptr},
    {"ATTTARDY", Effect::kText, &Row::tardy, nullptr, nullptr},
    {"ATTTRUANT", Effect::kText, &Row::truant, nullptr, nullptr},
    {"ATTEXCABS", Effect::kCount, &Row::absent, "N", "Y"},
    {"ATTUNEXCABS", Effect::kCount, &Row::absent, "Y", "N"},
    {"ATTEXCTARDY", Effect::kCount, &Row::tardy, "N", "Y"},
    {"ATTUNEXCTARDY", Effect::kCount, &Row::tardy, "Y", "N"},
    {"ATTDISCIPLINE", Effect::kUntestedText, &Row::discipline, nullptr, nullptr},
    // The source record and its change, which no host column carries.
    {"ATTRECORDREF", Effect::kText, &Row::sourceKey, nullptr, nullptr},
    {"ATTCHANGESTAMP", Effect::kText, &Row::changed, nullptr, nullptr},
};

// The index of the rule for a column name in upper case, or -1.
int FindRule(const XString& upperName)
{
    for (int i = 0; i < static_cast<int>(sizeof kColumnRules / sizeof kColumnRules[0]); ++i) {
        if (upperName == kColumnRules[i].name) {
            return i;
        }
    }
    return -1;
}

// At most one untested or unsupported column is reported per run.
void Warn(FillTarget& target, const XString& message)
{
    if (target.warnHeaders) {
        target.cache.Log().Log(4, message, "");
        target.warnHeaders = false;
    }
}

void WarnUntested(FillTarget& target, const XString& name)
{
    Warn(target, XString("SQLite Attendance: Untested header: ") + name + ", please ensure this is tested");
}

// A range bound: decimal digits only, the empty text counting as 0; false
// for any other text and for a number beyond int.
bool RangeBound(const char* text, std::int64_t& value)
{
    if (!IsAllDigits(text)) {
        return false;
    }
    value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void RefuseRange(FillTarget& target, const char* header)
{
    target.cache.Log().Log(3, XString("SQLite Attendance: Unsupported header: ") + header +
                                  ", cannot continue because Periods or Timeframes are not numeric.", "");
    ThrowError(0, "SQLite Attendance: Unsupported header: %s, cannot continue.", header);
}

}  // namespace

// A row being read, with the bounds of its range when it has one.
struct RecordStore::Reading {
    Row row;
    bool range = false;
    const char* rangeStart = "";
    const char* rangeEnd = "";
};

RecordStore::RecordStore(FillTarget& target, RecordBook& book) : target_(target), book_(book)
{
    for (const XString& name : target.columnNames) {
        rules_.push_back(FindRule(name.ToUpper()));
        joined_.push_back(false);
    }
}

void RecordStore::Store(const std::vector<XString>& values)
{
    const std::vector<XString>& names = target_.columnNames;
    if (values.size() > names.size()) {
        // A value without its own column name would land in another column.
        const XString message = XString("SQLite Attendance: Column ") +
                                XString(static_cast<std::int32_t>(names.size() + 1)) +
                                " has no header name, cannot continue.";
        target_.cache.Log().Log(3, message, "");
        ThrowError(0, "%s", message.CStr());
    }
    Reading reading;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Apply(i, values[i].CStr(), reading);
    }
    if (reading.range) {
        StoreRange(reading);
    } else {
        book_.Store(reading.row);
    }
}

void RecordStore::Apply(std::size_t i, const char* value, Reading& reading)
{
    const XString& name = target_.columnNames[i];
    if (rules_[i] < 0) {
        Warn(target_, XString("SQLite Attendance: Unsupported header: ") + name + ", skipping.");
        return;
    }
    const ColumnRule& rule = kColumnRules[rules_[i]];
    Row& row = reading.row;
    // The set a key or range column's header name joins, if any.
    XVector* joins = nullptr;
    switch (rule.effect) {
    case Effect::kText:
        row.*rule.field = value;
        break;
    case Effect::kUntestedText:
        row.*rule.field = value;
        WarnUntested(target_, name);
        break;
    case Effect::kDate:
        row.date = days_.Get(value, [this](const char* text) {
            XDate day;
            XDate::Parse(XDateFormat(target_.dateFormat.CStr()), text, day);
            return day;
        });
        break;
    case Effect::kPeriodKey:
    case Effect::kDailyKey:
        row.key = value;
        row.header = name.CStr();
        joins = rule.effect == Effect::kDailyKey ? &target_.dailyHeaderNames : &target_.periodHeaderNames;
        break;
    case Effect::kRangeStart:
    case Effect::kRangeEnd:
        (rule.effect == Effect::kRangeStart ? reading.rangeStart : reading.rangeEnd) = value;
        reading.range = true;
        row.header = rule.first;
        joins = rule.second == kDailySet ? &target_.dailyHeaderNames : &target_.periodHeaderNames;
        break;
    case Effect::kCount:
        // An empty count leaves excused as it was.
        row.*rule.field = value;
        if (*value != '\0') {
            row.excused = std::strcmp(value, "0") == 0 ? rule.first : rule.second;
            WarnUntested(target_, name);
        }
        break;
    }
    // The sets only grow during a run: a name that joined stays.
    if (joins != nullptr && !joined_[i]) {
        JoinHeaderName(*joins, row.header);
        joined_[i] = true;
    }
}

void RecordStore::StoreRange(Reading& reading)
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (!RangeBound(reading.rangeStart, first) || !RangeBound(reading.rangeEnd, last) ||
        last - first + 1 > kMaxRangeRows) {
        RefuseRange(target_, reading.row.header);
    }
    std::vector<std::string> keys;
    for (std::int64_t k = first; k <= last; ++k) {
        keys.push_back(std::to_string(k));
    }
    if (!keys.empty()) {
        book_.Store(reading.row, keys);
    }
}

}  // namespace Attendance
