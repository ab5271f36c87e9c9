#include "utility/XFile.h"

#include "platform/CodePage.h"
#include "platform/PartialFiles.h"
#include "utility/XException.h"

XFileSet::XFileSet() = default;

XFileSet::~XFileSet() = default;

void XFileSet::Open(const XFileSpec& journal)
{
    Discard();
    set_ = std::make_unique<platform::PartialSet>(platform::Utf8FromCp1252(journal.path));
    journal.GetParent(folder_);
}

void XFileSet::Add(const XFileSpec& file, platform::Publication how)
{
    set_->Add(platform::Utf8FromCp1252(file.path), how);
}

void XFileSet::Remove(const XFileSpec& file)
{
    if (!IsOpen()) {
        file.Delete();
        return;
    }
    set_->Remove(platform::Utf8FromCp1252(file.path));
}

void XFileSet::Publish()
{
    if (!IsOpen()) {
        return;
    }
    const int error = set_->Publish();
    set_.reset();
    if (error != 0) {
        ThrowWriteError(error, "Could not publish the files written in %s (%s)", folder_.path,
                        platform::ErrorText(error).c_str());
    }
}

void XFileSet::Discard()
{
    set_.reset();
}

void XFileSet::Resume(const XFileSpec& journal)
{
    const int error = platform::PartialSet::Resume(platform::Utf8FromCp1252(journal.path));
    if (error != 0) {
        ThrowWriteError(error, "Could not complete the publication recorded in %s (%s)", journal.path,
                        platform::ErrorText(error).c_str());
    }
}
