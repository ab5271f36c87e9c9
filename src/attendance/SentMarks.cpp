#include "attendance/SentMarks.h"

#include "utility/XException.h"

namespace Attendance {
namespace {

// Names the marks' own savepoint: it goes with the transaction, however
// the transaction ends, so no later transaction passes for it.
const char kSavepoint[] = "sent_marks";

}  // namespace

void SentMarks::Begin(sqlite::Database& database)
{
    if (savepoint_ != nullptr) {
        return;
    }
    savepoint_ = std::make_unique<sqlite::Savepoint>(database, kSavepoint);
    spoiled_ = false;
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
    const std::unique_ptr<sqlite::Savepoint> savepoint = std::move(savepoint_);
    const bool spoiled = spoiled_;
    spoiled_ = false;
    if (savepoint == nullptr) {
        return;
    }
    if (spoiled) {
        savepoint->RollBack();
        return;
    }
    savepoint->Release();
}

void SentMarks::Abandon()
{
    if (savepoint_ != nullptr) {
        savepoint_->RollBack();
        savepoint_.reset();
    }
    spoiled_ = false;
}

}  // namespace Attendance
