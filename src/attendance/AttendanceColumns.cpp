// The fill's column mapping: which cached value each attendance column sets,
// range columns expanded into one row per period.
#include "attendance/AttendanceFill.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Attendance {

namespace {

// The widest range stored; a wider one is refused rather than flooding the
// cache with rows.
constexpr std::int64_t kMaxRangeRows = 1000;

enum class Effect {
    kStudent,
    kDate,
    kPeriodKey,
    kDailyKey,
    kCode,
    kReason,
    kPeriodRangeStart,
    kPeriodRangeEnd,
    kSlotRangeStart,
    kSlotRangeEnd,
    kExcused,
    kAbsent,
    kTardy,
    kTruant,
    kExcusedAbsent,
    kUnexcusedAbsent,
    kExcusedTardy,
    kUnexcusedTardy,
    kDiscipline,
    kRecordKey,
    kChangeStamp,
};

struct ColumnRule {
    const char* name;  // upper case
    Effect effect;
};

const ColumnRule kColumnRules[] = {
    {"ATTSTDREF", Effect::kStudent},
    {"ATTDATE", Effect::kDate},
    {"ATTPERREF", Effect::kPeriodKey},
    {"ATTSECREF", Effect::kPeriodKey},
    {"ATTTIMESLOT", Effect::kPeriodKey},
    {"ATTTIMEFRAMEREF", Effect::kDailyKey},
    {"ATTATTCODEREF", Effect::kCode},
    {"ATTATTREASONREF", Effect::kReason},
    {"ATTSTARTPERREF", Effect::kPeriodRangeStart},
    {"ATTENDPERREF", Effect::kPeriodRangeEnd},
    {"ATTSTARTTIMESLOT", Effect::kSlotRangeStart},
    {"ATTENDTIMESLOT", Effect::kSlotRangeEnd},
    {"ATTEXCUSED", Effect::kExcused},
    {"ATTABS", Effect::kAbsent},
    {"ATTTARDY", Effect::kTardy},
    {"ATTTRUANT", Effect::kTruant},
    {"ATTEXCABS", Effect::kExcusedAbsent},
    {"ATTUNEXCABS", Effect::kUnexcusedAbsent},
    {"ATTEXCTARDY", Effect::kExcusedTardy},
    {"ATTUNEXCTARDY", Effect::kUnexcusedTardy},
    {"ATTDISCIPLINE", Effect::kDiscipline},
    // The source record and its change, which no host column carries.
    {"ATTRECORDREF", Effect::kRecordKey},
    {"ATTCHANGESTAMP", Effect::kChangeStamp},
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

// A row being read, with the bounds of its range when it has one.
struct RangeRow {
    Row row;
    bool range = false;
    const char* rangeStart = "";
    const char* rangeEnd = "";
};

// Adds a copy of the name unless the sorted set holds it.
void Join(XVector& names, const XString& name)
{
    if (names.BinarySearch(&name) != nullptr) {
        return;
    }
    auto copy = std::make_unique<XString>(name);
    names.Add(copy.get());
    copy.release();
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

// Absent or tardy from a count column, with excused from whether the count
// is "0"; an empty value leaves excused as it was.
void CountColumn(FillTarget& target, const char*& field, const char*& excused, const XString& name,
                 const char* value, const char* whenZero, const char* otherwise)
{
    field = value;
    if (*value != '\0') {
        excused = std::strcmp(value, "0") == 0 ? whenZero : otherwise;
        WarnUntested(target, name);
    }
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

RecordStore::RecordStore(FillTarget& target) : target_(target)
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
    RangeRow current;
    Row& row = current.row;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const XString& name = names[i];
        const char* value = values[i].CStr();
        if (rules_[i] < 0) {
            Warn(target_, XString("SQLite Attendance: Unsupported header: ") + name + ", skipping.");
            continue;
        }
        // The set a key or range column's header name joins, if any.
        XVector* joins = nullptr;
        switch (kColumnRules[rules_[i]].effect) {
        case Effect::kStudent:
            row.studentKey = value;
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
            joins = kColumnRules[rules_[i]].effect == Effect::kDailyKey ? &target_.dailyHeaderNames
                                                                        : &target_.periodHeaderNames;
            break;
        case Effect::kCode:
            row.newCode = value;
            break;
        case Effect::kReason:
            row.reason = value;
            break;
        case Effect::kPeriodRangeStart:
        case Effect::kPeriodRangeEnd:
            (kColumnRules[rules_[i]].effect == Effect::kPeriodRangeStart ? current.rangeStart : current.rangeEnd) =
                value;
            current.range = true;
            row.header = "AttPerRef";
            joins = &target_.periodHeaderNames;
            break;
        case Effect::kSlotRangeStart:
        case Effect::kSlotRangeEnd:
            (kColumnRules[rules_[i]].effect == Effect::kSlotRangeStart ? current.rangeStart : current.rangeEnd) =
                value;
            current.range = true;
            row.header = "AttTimeSlot";
            joins = &target_.dailyHeaderNames;
            break;
        case Effect::kExcused:
            row.excused = value;
            break;
        case Effect::kAbsent:
            row.absent = value;
            break;
        case Effect::kTardy:
            row.tardy = value;
            break;
        case Effect::kTruant:
            row.truant = value;
            break;
        case Effect::kExcusedAbsent:
            CountColumn(target_, row.absent, row.excused, name, value, "N", "Y");
            break;
        case Effect::kUnexcusedAbsent:
            CountColumn(target_, row.absent, row.excused, name, value, "Y", "N");
            break;
        case Effect::kExcusedTardy:
            CountColumn(target_, row.tardy, row.excused, name, value, "N", "Y");
            break;
        case Effect::kUnexcusedTardy:
            CountColumn(target_, row.tardy, row.excused, name, value, "Y", "N");
            break;
        case Effect::kDiscipline:
            row.discipline = value;
            WarnUntested(target_, name);
            break;
        case Effect::kRecordKey:
            row.sourceKey = value;
            break;
        case Effect::kChangeStamp:
            row.changed = value;
            break;
        }
        // The sets only grow during a run: a name that joined stays.
        if (joins != nullptr && !joined_[i]) {
            Join(*joins, row.header);
            joined_[i] = true;
        }
    }
    if (!current.range) {
        UpdateRow(target_.cache, target_.table, row);
        return;
    }
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (!RangeBound(current.rangeStart, first) || !RangeBound(current.rangeEnd, last) ||
        last - first + 1 > kMaxRangeRows) {
        RefuseRange(target_, row.header);
    }
    for (std::int64_t k = first; k <= last; ++k) {
        const XString key(static_cast<std::int32_t>(k));
        row.key = key.CStr();
        UpdateRow(target_.cache, target_.table, row);
    }
}

}  // namespace Attendance
