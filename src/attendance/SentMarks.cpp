#include "attendance/SentMarks.h"

#include "utility/XException.h"

namespace Attendance {
namespace {

// Names the marks' own transaction: it goes with the transaction, however
// the transaction ends, so no later transaction passes for it.
const char kSavepoint[] = "sent_marks";

}  // namespace

void SentMarks::Begin(sqlite::Database& database)
{
    if (database_ != nullptr) {
        return;
    }
    database.Execute("begin transaction");
    try {
        database.Execute("savepoint %s", kSavepoint);
    } catch (const XException&) {
        database.Execute("rollback transaction");
        throw;
    }
    database_ = &database;
    spoiled_ = false;
}

void SentMarks::Finish(const char* statement)
{
    sqlite::Database* database = database_;
    database_ = nullptr;
    spoiled_ = false;
    try {
        database->Execute(statement);
    } catch (const XException&) {
        // A refused commit leaves the transaction open: end it, so the marks
        // are sent again rather than committed later by chance.
        try {
            database->Execute("rollback transaction");
        } catch (const XException&) {
            // Nothing was open any more.
        }
        throw;
    }
}

void SentMarks::Publish(XFile& file)
{
    try {
        file.Sync();
        // Replacing a complete update file would lose the rows it carries.
        if (!file.Commit(platform::Publication::kKeepExisting)) {
            ThrowError(0, "Update file exists already: %s", file.GetSpec().path);
        }
    } catch (const XException&) {
        file.Close();
        Abandon();
        throw;
    }
    Commit();
}

void SentMarks::Commit()
{
    if (database_ == nullptr) {
        return;
    }
    // The engine ended the transaction (a full or failing disk), or
    // something else did: what it held is gone, and nothing may be
    // committed in its name, not even a transaction begun since.
    if (!database_->InTransaction() || !ReleaseSavepoint()) {
        database_ = nullptr;
        spoiled_ = false;
        throw sqlite::SqlError(-1, "Attendance::SentMarks::Commit", "",
                               "the transaction of the marks was ended before its commit");
    }
    Finish(spoiled_ ? "rollback transaction" : "commit transaction");
}

bool SentMarks::ReleaseSavepoint()
{
    try {
        database_->Execute("release savepoint %s", kSavepoint);
        return true;
    } catch (const XException&) {
        return false;
    }
}

void SentMarks::Abandon()
{
    if (database_ == nullptr) {
        return;
    }
    try {
        Finish("rollback transaction");
    } catch (const XException&) {
        // Closing the database rolls the marks back as well.
    }
}

}  // namespace Attendance
