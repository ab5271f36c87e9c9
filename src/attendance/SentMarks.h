#pragma once
// SentMarks holds the marks of an export (oldcode set to newcode for every
// row written) in one transaction of the cache, open until the update file
// that carries those rows is complete under its name. A crash before
// that rolls the marks back, so the rows are sent again; a marked row is
// never missing from every complete update file. It borrows the database.

#include "utility/Sqlite.h"
#include "utility/XFile.h"

namespace Attendance {

class SentMarks {
public:
    SentMarks() = default;
    // Marks never published go back.
    ~SentMarks() { Abandon(); }
    SentMarks(const SentMarks&) = delete;
    SentMarks& operator=(const SentMarks&) = delete;

    // Begins the transaction on the database unless these marks are open
    // already; throws sqlite::SqlError when the engine refuses.
    void Begin(sqlite::Database& database);
    bool IsOpen() const { return database_ != nullptr; }
    // A line of the update file may be missing: the marks must never be
    // committed.
    void Spoil() { spoiled_ = true; }

    // Syncs the file (written with XFile::kModeReplace), gives it its name
    // (which must not be taken), then commits the marks, or rolls them back
    // when spoiled. A failure before the name is given rolls the marks back,
    // removes the file and throws XException; a failed commit throws
    // sqlite::SqlError after it.
    void Publish(XFile& file);
    // Rolls open marks back; never throws.
    void Abandon();

private:
    void Finish(const char* statement);

    sqlite::Database* database_ = nullptr;
    bool spoiled_ = false;
};

}  // namespace Attendance
