#include "utility/Sqlite.h"

namespace sqlite {

Savepoint::Savepoint(Database& database, const char* name)
    : database_(database), name_(name), own_(!database.InTransaction())
{
    database_.Execute("SAVEPOINT %s", name_.c_str());
    open_ = true;
}

void Savepoint::Release()
{
    if (!open_) {
        return;
    }
    try {
        database_.Execute("RELEASE SAVEPOINT %s", name_.c_str());
    } catch (const SqlError&) {
        // A release the engine refused (a commit that failed) leaves the
        // savepoint open: nothing of it may be kept later by chance.
        RollBack();
        throw;
    }
    open_ = false;
}

void Savepoint::RollBack()
{
    if (!open_) {
        return;
    }
    open_ = false;
    try {
        // Fails when the savepoint is gone: a transaction begun since is
        // not this one's to end.
        database_.Execute("ROLLBACK TO SAVEPOINT %s", name_.c_str());
        if (own_) {
            database_.Execute("ROLLBACK TRANSACTION");
        } else {
            database_.Execute("RELEASE SAVEPOINT %s", name_.c_str());
        }
    } catch (const SqlError&) {
        // The engine ended the transaction already, or will when the
        // connection closes: nothing of the scope stays either way.
    }
}

}  // namespace sqlite
