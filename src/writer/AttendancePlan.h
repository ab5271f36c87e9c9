#pragma once
// What an attendance step's plan gives the fill to restrict its reads by:
// the fields of the record's day, its change and its key, and of the record
// it takes its reason from; and the lookups its values pass through. The
// engine describes it when it declares the plan; the writer hands it, with
// each read the fill makes, to the data-access layer. The fields are
// borrowed from the plan, which owns them.

#include <vector>

class DataAccessField;

struct AttendancePlan {
    // The record's day: a date, or the key of a calendar day (dayByKey),
    // which no bound of dates can test.
    DataAccessField* day = nullptr;
    bool dayByKey = false;
    // When the record last changed: the windows test it.
    DataAccessField* change = nullptr;
    // The record's own key, by which it is read again wherever it went.
    DataAccessField* record = nullptr;
    // The key of the record this one takes its day and reason from, when
    // that is another one.
    DataAccessField* reasonRecord = nullptr;
    // The lookups the values pass through whose tables this run read, by
    // the tables' names. One the run could not read (a table or field
    // missing or refused) leaves its values out of every record the fill
    // reads, as a column the plan lacks does: the cache notes what its fill
    // read with, and a later fill that reads with more reads every record.
    std::vector<const char*> lookupsRead;
    // What places or identifies the records' rows (the enrolment, the day
    // and the days' table, the record's key, the schedule detail and the
    // section, the code) that the plan lacks, as a log line names it
    // ("the day (FK_SCHOOL_CALENDAR of STU_ATTENDANCE)"); null when it has
    // all of it. A fill without it reads nothing and changes no row: a
    // record read without it would land under another row, or none, and
    // its own row would go out as removed.
    const char* lacking = nullptr;
};
