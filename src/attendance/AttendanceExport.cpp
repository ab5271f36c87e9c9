// The export of changed attendance: one table, one section per header name.
#include "attendance/AttendanceExport.h"

#include <memory>
#include <string>

#include "utility/XException.h"

namespace Attendance {

const CachedTable kDailyAttendance = {
    "DAILY_ATT",
    "timeframe",
    "AttTimeFrameRef",
    "Daily Attendance Table does not exist, skipping",
    "Exporting Daily Attendance from DB",
    "Cached Daily Attendance",
    "StudentDailyAtt.tef",
    "CreateStudentDailyAttendanceFromDB Error: ",
    8,
    false,
};

const CachedTable kPeriodAttendance = {
    "PERIOD_ATT",
    "perkey",
    "AttPerRef",
    "Period Attendance Table does not exist, skipping",
    "Exporting Period Attendance from DB",
    "Cached Period Attendance",
    "StudentPeriodAtt.tef",
    "CreateStudentPeriodAttendanceFromDB Warning: ",
    4,
    true,
};

namespace {

// Flushes once this much is waiting.
constexpr std::size_t kBlockSize = 65536;

// Record lines on their way into the update file, written in blocks. A
// failed write spoils the marks: rows of the block may be missing from the
// file, so none of this export's marks may be committed.
class LineBuffer {
public:
    LineBuffer(XTextFile& file, SentMarks& marks) : file_(file), marks_(marks) {}

    void Field(const char* text)
    {
        if (!atLineStart_) {
            lines_ += '\t';
        }
        lines_ += text;
        atLineStart_ = false;
    }
    void EndLine()
    {
        ExportStep("line");
        lines_ += "\r\n";
        atLineStart_ = true;
        if (lines_.size() >= kBlockSize) {
            Flush();
        }
    }
    void Flush()
    {
        if (lines_.empty()) {
            return;
        }
        ExportStep("flush");
        try {
            file_.Write(lines_.c_str());
        } catch (const XException&) {
            marks_.Spoil();
            lines_.clear();
            throw;
        }
        lines_.clear();
    }

private:
    XTextFile& file_;
    SentMarks& marks_;
    std::string lines_;
    bool atLineStart_ = true;
};

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The working state of one header's group.
struct Group {
    XString header;
    int count = 0;
    bool marking = true;
    XDate date;
    // A marking statement holds the values of a row written.
    bool markBuilt = false;
};

class TableExport {
public:
    TableExport(ExportHost& host, const CachedTable& twin, ExportTarget& target)
        : host_(host), twin_(twin), target_(target), database_(target.database)
    {
    }

    void Run();

private:
    void ExportGroup(Group& group, LineBuffer& lines);
    void ReadRows(Group& group, LineBuffer& lines, sqlite::Query& select, sqlite::Query& mark);

    ExportHost& host_;
    const CachedTable& twin_;
    ExportTarget& target_;
    sqlite::Database& database_;
    // The marking statement of the latest row written, with its values,
    // taken from the group's statement when the group ends or fails.
    XString lastUpdate_;
};

void TableExport::Run()
{
    if (!SQLiteTableExists(host_, database_, twin_.table)) {
        host_.PutJobText(twin_.missingText);
        return;
    }
    host_.Log(7, twin_.startText, "");
    XVector& names = target_.headerNames;
    if (twin_.period && names.Count() == 0) {
        const XString fallback(twin_.defaultHeader);
        if (names.BinarySearch(&fallback) == nullptr) {
            auto name = std::make_unique<XString>(fallback);
            names.Add(name.get());
            name.release();
        }
        host_.Log(8, "CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period Timeframe header set, "
                     "assuming AttPerRef", "");
    }
    for (int i = 0; i < names.Count(); ++i) {
        Group group;
        group.header = *names.Get<XString>(i);
        host_.StartSection(twin_.title, twin_.dataFile,
                           {"AttStdRef", "AttDate", group.header, "AttAttCodeRef", "AttAttReasonRef", "AttExcused",
                            "AttAbs", "AttTardy", "AttTruant", "AttDiscipline"});
        LineBuffer lines(target_.file, target_.marks);
        ExportGroup(group, lines);
        if (twin_.period && !group.marking) {
            host_.Log(7, "CreateStudentPeriodAttendanceFromDB At least 1 update failed.", "");
        }
        ExportStep("section");
        target_.file.Write("*\r\n\r\n");
        host_.StampUpdate();
        host_.EndSection();
    }
}

void TableExport::ExportGroup(Group& group, LineBuffer& lines)
{
    sqlite::Query select(database_);
    sqlite::Query mark(database_);
    bool ownTransaction = false;
    try {
        select.Prepare(ChangedRowsSql(twin_, group.header).CStr());
        host_.Log(9, XString("Attendance Query: ") + select.Sql(), "");
        // Inside the export's marks the period rows need no transaction of
        // their own; one begun here is also committed here.
        if (twin_.period && !target_.marks.IsOpen()) {
            database_.Execute("begin transaction");
            ownTransaction = true;
        }
        mark.Prepare(MarkSql(twin_, group.header).CStr());
        ReadRows(group, lines, select, mark);
        lines.Flush();
        if (group.markBuilt) {
            lastUpdate_ = mark.ExpandedSql();
        }
        if (ownTransaction) {
            ownTransaction = false;
            database_.Execute("commit transaction");
        }
        host_.Log(8, XString("Attendance Query: Wrote") + XString(static_cast<std::int32_t>(group.count)) +
                         " records.", "");
        select.Finalize();
    } catch (const XException& e) {
        if (ownTransaction) {
            database_.Execute("commit transaction");
        }
        if (group.markBuilt) {
            lastUpdate_ = mark.ExpandedSql();
        }
        lines.Flush();
        host_.Log(twin_.failureLevel, XString(twin_.failurePrefix) + DetailOf(e), "");
        host_.Log(9, XString("Update Query: ") + lastUpdate_, "");
    }
}

void TableExport::ReadRows(Group& group, LineBuffer& lines, sqlite::Query& select, sqlite::Query& mark)
{
    const int stdkey = select.FindColumn("stdkey");
    const int attdate = select.FindColumn("attdate");
    const int key = select.FindColumn(twin_.keyColumn);
    const int newcode = select.FindColumn("newcode");
    const int details[] = {select.FindColumn("reason"), select.FindColumn("excused"),
                           select.FindColumn("absent"),  select.FindColumn("tardy"),
                           select.FindColumn("truant"),  select.FindColumn("discipline")};
    while (select.Step()) {
        ++group.count;
        XDate::Parse(XDateFormat("YYYY-MM-DD"), OrEmpty(select.StringColumn(attdate)), group.date);
        const char* student = OrEmpty(select.StringColumn(stdkey));
        if (target_.filterStudents && !host_.IsStudentIncluded(student)) {
            continue;
        }
        const char* keyText = OrEmpty(select.StringColumn(key));
        const char* code = OrEmpty(select.StringColumn(newcode));
        lines.Field(student);
        lines.Field(group.date.Format(target_.dateFormat).CStr());
        lines.Field(keyText);
        lines.Field(code);
        for (int column : details) {
            lines.Field(OrEmpty(select.StringColumn(column)));
        }
        lines.EndLine();

        mark.Reset();
        const XString isoDate = group.date.ToISO();
        mark.BindText(1, student);
        mark.BindText(2, isoDate.CStr());
        mark.BindText(3, keyText);
        mark.BindText(4, code);
        mark.BindText(5, group.header.CStr());
        group.markBuilt = true;
        // Once a mark finds no row the group's later rows are only written:
        // they stay changed and go again next run.
        if (group.marking) {
            ExportStep("mark");
            mark.Step();
            group.marking = mark.Changes() > 0;
        }
    }
}

}  // namespace

void ExportTable(ExportHost& host, const CachedTable& twin, ExportTarget& target)
{
    TableExport(host, twin, target).Run();
}

}  // namespace Attendance
