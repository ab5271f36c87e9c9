/*
 * Collects finished files in a platform::PartialSet tied to a journal path and publishes them
 * together. Open starts a set, Add and Remove register files with it, and Publish followed by
 * Complete carries the publication out; with no set open, Add and Remove act on the file at once.
 * Resume finishes a publication from its journal and needs no open set. Specs hold their paths in
 * code page 1252, so they are converted to UTF-8 for the platform calls.
 */
#include "utility/XFile.h"

#include <cerrno>

#include "platform/CodePage.h"
#include "platform/PartialFiles.h"
#include "utility/XException.h"

XFileSet::XFileSet() = default;

XFileSet::~XFileSet() = default;

void XFileSet::Open(const XFileSpec& journal, platform::SetNames names)
{
    Discard();
    unsyncedEnd_ = 0;
    set_ = std::make_unique<platform::PartialSet>(platform::Utf8FromCp1252(journal.path), std::move(names));
    journal_ = journal;
    journal.GetParent(folder_);
}

bool XFileSet::Add(const XFileSpec& file, platform::Publication how, platform::PartialSet::Order order)
{
    const std::string path = platform::Utf8FromCp1252(file.path);
    if (IsOpen()) {
        if (set_->Add(path, how, order) != 0) {
            ThrowError(0, "%s is no file of the set published in %s", file.path, folder_.path);
        }
        return true;
    }
    const int error = platform::PublishCompleted(path, how);
    // With no set open, a name already taken is an answer and not a failure when the caller chose
    // to keep existing files.
    if (error == EEXIST && how == platform::Publication::kKeepExisting) {
        return false;
    }
    if (error != 0) {
        ThrowWriteError(error, "Could not replace file ( %d ): %s (%s)", error, file.path,
                        platform::ErrorText(error).c_str());
    }
    return true;
}

void XFileSet::Remove(const XFileSpec& file, platform::PartialSet::Order order)
{
    if (!IsOpen()) {
        // A file that does not exist is no error here: Delete answers false for it, and that
        // answer is dropped.
        file.Delete();
        return;
    }
    if (set_->Remove(platform::Utf8FromCp1252(file.path), order) != 0) {
        ThrowError(0, "%s is no file of the set published in %s", file.path, folder_.path);
    }
}

bool XFileSet::Holds(const XFileSpec& file) const
{
    return IsOpen() && set_->Holds(platform::Utf8FromCp1252(file.path));
}

// After success the set stays open for Complete; after a failure it is closed, so a retry needs
// Open and the Adds again.
bool XFileSet::Publish()
{
    if (!IsOpen()) {
        return true;
    }
    bool allNamed = true;
    const int error = set_->Publish(&allNamed);
    unsyncedEnd_ = set_->UnsyncedEnd();
    if (error != 0) {
        // Must be read before the reset, which destroys the set that knows the name.
        const std::string missing = set_->MissingPartial();
        set_.reset();
        ThrowPublicationError(error, missing);
    }
    return allNamed;
}

void XFileSet::Complete()
{
    if (!IsOpen()) {
        return;
    }
    const int error = set_->Complete();
    // A value noted by Publish wins: 5 from Publish and 0 from Complete stay 5. Complete's own
    // value counts when Publish left 0.
    unsyncedEnd_ = unsyncedEnd_ != 0 ? unsyncedEnd_ : set_->UnsyncedEnd();
    const std::string missing = set_->MissingPartial();
    set_.reset();
    if (error != 0) {
        ThrowPublicationError(error, missing);
    }
}

void XFileSet::ThrowPublicationError(int error, const std::string& missing) const
{
    // A file of the set that someone took away is named.
    const std::string reason =
        (missing.empty() ? std::string() : platform::Cp1252FromUtf8(missing) + ": ") + platform::ErrorText(error);
    // Once the journal stands, the names it lists are the next run's to give.
    if (journal_.Exists()) {
        ThrowWriteError(error, "Could not publish the files written in %s (%s); the next run completes the "
                               "publication", folder_.path, reason.c_str());
    }
    ThrowWriteError(error, "Could not publish the files written in %s (%s)", folder_.path, reason.c_str());
}

void XFileSet::Discard()
{
    set_.reset();
}

// Touches no member. The result is what PartialSet::Resume stores in unreadable, or 0 if it stores
// nothing.
int XFileSet::Resume(const XFileSpec& journal, const platform::SetNames& names)
{
    int unreadable = 0;
    const int error = platform::PartialSet::Resume(platform::Utf8FromCp1252(journal.path), names, unreadable);
    if (error != 0) {
        ThrowWriteError(error, "Could not complete the publication recorded in %s (%s)", journal.path,
                        platform::ErrorText(error).c_str());
    }
    return unreadable;
}
