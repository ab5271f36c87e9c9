// The export of changed attendance: one table, one section per header name.
#include "attendance/AttendanceExport.h"

#include <memory>
#include <string>
#include <vector>

#include "attendance/HeaderNames.h"
#include "attendance/TextMemo.h"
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
        lines_ += "\r\n";
        atLineStart_ = true;
    }
    bool Full() const { return lines_.size() >= kBlockSize; }
    void Flush()
    {
        if (lines_.empty()) {
            return;
        }
        try {
            file_.Write(lines_.c_str());
            // The rows reach the system here, not later from the file's own
            // buffer: a failure to write them must spoil the marks.
            file_.Flush();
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

// True when the engine ended the transaction the marks belong to (inside:
// there was one) while the job failed: the export then fails with it, and
// no mark may follow.
bool EndsTheMarks(bool inside, const sqlite::Database& database)
{
    return inside && !database.InTransaction();
}

// The values a row's marking statement compares: student, date written
// "YYYY-MM-DD", key and code.
struct MarkValues {
    std::string student;
    std::string date;
    std::string key;
    std::string code;
};

// The marks of a group's rows. Each row written has its own marking
// statement, by its values; a row that statement finds waits here and the
// waiting rows are marked together by rowid, one statement for many rows
// instead of one each. A marking statement that fails fails the export: the
// cache would not know what the update file carries.
class GroupMarks {
public:
    GroupMarks(sqlite::Database& database, const CachedTable& twin, const XString& header)
        : database_(database), inside_(database.InTransaction()), rows_(database), row_(database),
          header_(header.CStr())
    {
        rows_.Prepare(MarkRowsSql(twin, kRowsMarkedTogether).CStr());
        row_.Prepare(MarkSql(twin, header).CStr());
    }

    // Values of the latest row written.
    MarkValues& Latest() { return latest_; }
    // The latest row waits, its own statement known to find it.
    void Queue(const char* rowid) { waiting_.emplace_back(rowid); }
    bool Full() const { return waiting_.size() >= static_cast<std::size_t>(kRowsMarkedTogether); }
    // Marks the waiting rows.
    void Run();
    // Runs the latest row's own statement; true when it changed a row.
    bool MarkLatest();
    // True once a marking statement failed.
    bool Failed() const { return failed_; }
    // The latest row's statement with its values.
    XString LatestSql()
    {
        Bind(latest_);
        return row_.ExpandedSql();
    }

private:
    void Bind(const MarkValues& values)
    {
        Rewind(row_);
        row_.BindText(1, values.student.c_str());
        row_.BindText(2, values.date.c_str());
        row_.BindText(3, values.key.c_str());
        row_.BindText(4, values.code.c_str());
        row_.BindText(5, header_.c_str());
    }
    // Runs a marking statement only inside the marks' transaction: after
    // the engine ended it, a mark would be stored on its own, for good.
    void StepInside(sqlite::Query& statement)
    {
        failed_ = true;
        if (inside_ && !database_.InTransaction()) {
            throw sqlite::SqlError(-1, "Attendance::GroupMarks", "", "the transaction of the marks has ended");
        }
        statement.Step();
        failed_ = false;
    }

    sqlite::Database& database_;
    // The marks were begun inside a transaction.
    bool inside_;
    sqlite::Query rows_;
    sqlite::Query row_;
    std::string header_;
    MarkValues latest_;
    std::vector<std::string> waiting_;
    bool failed_ = false;
};

void GroupMarks::Run()
{
    if (waiting_.empty()) {
        return;
    }
    Rewind(rows_);
    int index = 1;
    for (const std::string& rowid : waiting_) {
        rows_.BindText(index++, rowid.c_str());
    }
    StepInside(rows_);
    waiting_.clear();
}

bool GroupMarks::MarkLatest()
{
    Bind(latest_);
    StepInside(row_);
    return row_.Changes() > 0;
}

// A cached row's date, as the update file shows it and as the marking
// statement compares it.
struct DayTexts {
    XDate date;
    XString shown;
    XString stored;
};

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
    // Every row changed and not yet sent goes out, whether or not this run's
    // fill met its header: a row a run changed that failed once its fills
    // were kept, a removal the fill found among no other rows of its
    // header, the rows of an update file that found its name taken. Their
    // header names join the set; a row without one is the default header's.
    void JoinPendingHeaders(XVector& names);
    void ExportGroup(Group& group, LineBuffer& lines);
    // A group that failed for its own reason (a missing column, a row the
    // job could not judge): what was written is marked and the failure
    // reported.
    void GroupFailed(Group& group, LineBuffer& lines, GroupMarks* marks, bool ownTransaction, const XException& e);
    void RollBackOwnTransaction(bool ownTransaction);
    void ReadRows(Group& group, LineBuffer& lines, sqlite::Query& select, GroupMarks& marks);

    ExportHost& host_;
    const CachedTable& twin_;
    ExportTarget& target_;
    sqlite::Database& database_;
    // The marking statement of the latest row written, with its values,
    // taken from the group's statement when the group ends or fails.
    XString lastUpdate_;
    TextMemo<DayTexts> days_;
};

void TableExport::Run()
{
    // No fill of this run opened the cache: it holds nothing of the run.
    if (!database_.IsOpen() || !SQLiteTableExists(host_, database_, twin_.table)) {
        host_.PutJobText(twin_.missingText);
        return;
    }
    host_.Log(7, twin_.startText, "");
    XVector& names = target_.headerNames;
    if (twin_.period && names.Count() == 0) {
        JoinHeaderName(names, twin_.defaultHeader);
        host_.Log(8, "CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period Timeframe header set, "
                     "assuming AttPerRef", "");
    }
    JoinPendingHeaders(names);
    for (int i = 0; i < names.Count(); ++i) {
        Group group;
        group.header = *names.Get<XString>(i);
        host_.StartSection(twin_.title, twin_.dataFile,
                           {kUpdateStudentColumn, "AttDate", group.header, kUpdateCodeColumn, "AttAttReasonRef",
                            "AttExcused", "AttAbs", "AttTardy", "AttTruant", "AttDiscipline"});
        LineBuffer lines(target_.file, target_.marks);
        ExportGroup(group, lines);
        if (twin_.period && !group.marking) {
            host_.Log(7, "CreateStudentPeriodAttendanceFromDB At least 1 update failed.", "");
        }
        target_.file.Write("*\r\n\r\n");
        host_.StampUpdate();
        host_.EndSection();
    }
}

void TableExport::JoinPendingHeaders(XVector& names)
{
    sqlite::Query query(database_);
    query.Prepare(PendingHeadersSql(twin_).CStr());
    while (query.Step()) {
        const char* header = query.StringColumn(0);
        if (header != nullptr) {
            JoinHeaderName(names, *header == '\0' ? twin_.defaultHeader : header);
        }
    }
}

void TableExport::ExportGroup(Group& group, LineBuffer& lines)
{
    sqlite::Query select(database_);
    std::unique_ptr<GroupMarks> marks;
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
        marks = std::make_unique<GroupMarks>(database_, twin_, group.header);
        ReadRows(group, lines, select, *marks);
        lines.Flush();
        if (group.markBuilt) {
            lastUpdate_ = marks->LatestSql();
        }
        if (ownTransaction) {
            ownTransaction = false;
            database_.Execute("commit transaction");
        }
        host_.Log(8, XString("Attendance Query: Wrote") + XString(static_cast<std::int32_t>(group.count)) +
                         " records.", "");
        select.Finalize();
    } catch (const XRunFault&) {
        // The update file or the disk failed: the run fails, and nothing of
        // this group may stay marked.
        RollBackOwnTransaction(ownTransaction);
        throw;
    } catch (const sqlite::SqlError&) {
        // The cache could not be read or marked: the section would lack
        // rows a clean run sends.
        RollBackOwnTransaction(ownTransaction);
        throw;
    } catch (const XException& e) {
        if ((marks && marks->Failed()) || EndsTheMarks(ownTransaction || target_.marks.IsOpen(), database_)) {
            RollBackOwnTransaction(ownTransaction);
            throw;
        }
        GroupFailed(group, lines, marks.get(), ownTransaction, e);
    }
}

void TableExport::GroupFailed(Group& group, LineBuffer& lines, GroupMarks* marks, bool ownTransaction,
                              const XException& e)
{
    // The rows written before the failure are marked, as they would have
    // been one by one; a mark failing as well fails the export.
    if (marks != nullptr) {
        try {
            marks->Run();
        } catch (const XException&) {
            RollBackOwnTransaction(ownTransaction);
            throw;
        }
    }
    if (ownTransaction) {
        database_.Execute("commit transaction");
    }
    if (group.markBuilt) {
        lastUpdate_ = marks->LatestSql();
    }
    lines.Flush();
    host_.Log(twin_.failureLevel, XString(twin_.failurePrefix) + DetailOf(e), "");
    host_.Log(9, XString("Update Query: ") + lastUpdate_, "");
}

void TableExport::RollBackOwnTransaction(bool ownTransaction)
{
    if (ownTransaction && database_.InTransaction()) {
        try {
            database_.Execute("rollback transaction");
        } catch (const XException&) {
            // Closing the database rolls it back as well.
        }
    }
}

void TableExport::ReadRows(Group& group, LineBuffer& lines, sqlite::Query& select, GroupMarks& marks)
{
    const int stdkey = select.FindColumn("stdkey");
    const int attdate = select.FindColumn("attdate");
    const int key = select.FindColumn(twin_.keyColumn);
    const int newcode = select.FindColumn("newcode");
    const int rowid = select.FindColumn("rowid");
    const int details[] = {select.FindColumn("reason"), select.FindColumn("excused"),
                           select.FindColumn("absent"),  select.FindColumn("tardy"),
                           select.FindColumn("truant"),  select.FindColumn("discipline")};
    MarkValues& latest = marks.Latest();
    while (select.Step()) {
        ++group.count;
        const char* dateText = select.StringColumn(attdate);
        const DayTexts& day = days_.Get(OrEmpty(dateText), [this](const char* text) {
            DayTexts texts;
            XDate::Parse(XDateFormat("YYYY-MM-DD"), text, texts.date);
            texts.shown = texts.date.Format(target_.dateFormat);
            texts.stored = texts.date.ToISO();
            return texts;
        });
        group.date = day.date;
        const char* studentValue = select.StringColumn(stdkey);
        const char* student = OrEmpty(studentValue);
        if (target_.filterStudents && !host_.IsStudentIncluded(student)) {
            continue;
        }
        const char* keyValue = select.StringColumn(key);
        const char* keyText = OrEmpty(keyValue);
        const char* code = OrEmpty(select.StringColumn(newcode));
        lines.Field(student);
        lines.Field(day.shown.CStr());
        lines.Field(keyText);
        lines.Field(code);
        for (int column : details) {
            lines.Field(OrEmpty(select.StringColumn(column)));
        }
        lines.EndLine();

        latest.student = student;
        latest.date = day.stored.CStr();
        latest.key = keyText;
        latest.code = code;
        group.markBuilt = true;
        if (group.marking) {
            // The row's own statement finds the row when the values it
            // compares are the row's own: it waits to be marked with others.
            // Any other row's statement runs at once, after those waiting,
            // and decides whether the group's marking goes on.
            const bool findsItself =
                studentValue != nullptr && keyValue != nullptr && dateText != nullptr && latest.date == dateText;
            if (findsItself) {
                marks.Queue(select.StringColumn(rowid));
            } else {
                marks.Run();
                group.marking = marks.MarkLatest();
            }
        }
        if (lines.Full() || marks.Full()) {
            marks.Run();
            lines.Flush();
        }
    }
    marks.Run();
}

}  // namespace

void ExportTable(ExportHost& host, const CachedTable& twin, ExportTarget& target)
{
    TableExport(host, twin, target).Run();
}

}  // namespace Attendance
