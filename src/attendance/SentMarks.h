#pragma once
// SentMarks holds the marks of an export (oldcode set to newcode for every
// row written) in a savepoint of the cache, open until the update file that
// carries those rows has its name: inside the run's transaction, which
// commits them with the run's other changes, or on their own outside a
// run. A crash before that rolls the marks back, so the rows are sent
// again; a marked row is never missing from every published update file.
// The marks are stored only inside that savepoint: once the engine has
// ended its transaction (a full or failing disk), or anything else has,
// none is ever committed, also when another transaction is open by then.
// It borrows the database.

#include <memory>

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

    // Begins the savepoint on the database unless these marks are open
    // already; throws sqlite::SqlError when the engine refuses.
    void Begin(sqlite::Database& database);
    bool IsOpen() const { return savepoint_ != nullptr; }
    // A line of the update file may be missing: the marks must never be
    // kept.
    void Spoil() { spoiled_ = true; }

    // Syncs the file (written with XFile::kModeReplace), gives it its name
    // (which must not be taken), then commits. A failure before the name is
    // given rolls the marks back, removes the file and throws XException; a
    // failed commit throws as Commit does.
    void Publish(XFile& file);
    // For an update file that has its name: keeps the marks (committed, or
    // merged into the run's transaction), or rolls them back when spoiled;
    // nothing when none are open. Throws sqlite::SqlError, with the marks
    // rolled back, when the engine refuses or ended the transaction before.
    void Commit();
    // Rolls open marks back; never throws.
    void Abandon();

private:
    std::unique_ptr<sqlite::Savepoint> savepoint_;
    bool spoiled_ = false;
};

}  // namespace Attendance
