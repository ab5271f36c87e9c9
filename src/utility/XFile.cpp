/*
 * Implements an owned file of bytes over a platform descriptor, with reads served from a small
 * window and writes gathered in pending_. Two places are tracked: position, where the next logical
 * read or write belongs, and the descriptor's own offset, which runs ahead after a window refill.
 * Calls that read, move or measure the descriptor flush first, so buffered bytes land at the
 * offset they were written for. A file opened with kModeReplace passes through CompleteReplacement
 * before an XFileSet gives it its name.
 */
#include "utility/XFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "utility/ScopeExit.h"
#include "utility/XException.h"

namespace {

// As both window bounds this fails the range tests in Read and StepBack for every real position,
// so neither needs a separate flag for an empty window.
constexpr std::uint64_t kNoWindow = ~std::uint64_t{0};

// The refusals of platform::OpenFile, with the path; other errors pass. A
// file that was to be written fails with an XWriteError.
void ThrowIfRefused(int error, const char* path, bool writing = false)
{
    const auto fail = writing ? ThrowWriteError : ThrowError;
    if (error == platform::kErrorSymbolicLink) {
        fail(0, "Could not open file ( %d ): %s is a symbolic link", error, path);
    }
    if (error == platform::kErrorNotRegularFile) {
        fail(0, "Could not open file ( %d ): %s is not a regular file", error, path);
    }
}

}  // namespace

XFile::XFile()
{
    MarkWindowEmpty();
}

XFile::~XFile()
{
    try {
        Close();
    } catch (const XException&) {
        // A writer that must know learns it from its own Close.
    }
}

void XFile::MarkWindowEmpty()
{
    bufferStart = kNoWindow;
    bufferEnd = kNoWindow;
}

void XFile::Open(const XFileSpec& fileSpec, int openMode, bool buffered)
{
    if (fileSpec.name == nullptr) {
        ThrowError(0, "Can't open non-file: %s", fileSpec.path);
    }
    Close();
    // Held locally until the file is open, so a throw further down frees it and leaves readBuffer
    // empty.
    std::unique_ptr<char[]> window;
    if (buffered) {
        window.reset(new (std::nothrow) char[kWindowSize]);
        if (!window) {
            ThrowError(0, "Failed to allocate memory.");
        }
    }
    XFileSpec parent;
    fileSpec.GetParent(parent);
    parent.Create();

    const bool read = (openMode & kModeRead) != 0;
    const bool write = (openMode & kModeWrite) != 0;
    // Only mode 2 exactly truncates; 3 (read and write) and 6 (write and append) keep what the
    // file holds.
    const platform::OpenCreation creation = openMode == kModeWrite
                                                ? platform::OpenCreation::kCreateAlways
                                                : platform::OpenCreation::kOpenAlways;
    const std::string path = platform::Utf8FromCp1252(fileSpec.path);
    const int error = openMode == kModeReplace ? platform::OpenPartial(path, handle)
                                               : platform::OpenFile(path, read, write, creation, handle);
    lastError = error;
    // kModeReplace (8) does not contain the kModeWrite bit (2), so it is added here to make its
    // failures XWriteErrors too.
    const bool writing = write || openMode == kModeReplace;
    ThrowIfRefused(error, fileSpec.path, writing);
    if (error != 0) {
        (writing ? ThrowWriteError : ThrowError)(0, "Could not open file ( %d ): %s (%s)", error, fileSpec.path,
                                                 platform::ErrorText(error).c_str());
    }
    // Close left mode at 0, and it is set only now: a failed Open therefore leaves no mode that a
    // later Close would act on.
    mode = openMode;
    spec = fileSpec;
    readBuffer = std::move(window);
    MarkWindowEmpty();
    end = (openMode & (kModeRead | kModeAppend)) ? GetSize() : 0;
    position = 0;
    if ((openMode & kModeAppend) && write) {
        SeekToEnd();
    }
}

void XFile::Close()
{
    if (mode == kModeReplace && handle.IsOpen()) {
        // Never committed: nothing of it is wanted any more.
        pending_.clear();
        platform::DiscardPartial(handle, platform::Utf8FromCp1252(spec.path));
    }
    // The error is held until every member is reset, so the file is closed even when the last
    // write fails. Calling Flush here would throw before that cleanup. spec is not reset, which
    // keeps the path for the message.
    int error = 0;
    if (!pending_.empty() && handle.IsOpen()) {
        error = platform::WriteFully(handle.Get(), pending_.data(), pending_.size());
    }
    pending_.clear();
    handle.Reset();
    readBuffer.reset();
    MarkWindowEmpty();
    mode = 0;
    if (error != 0) {
        lastError = error;
        ThrowWriteError(error, "Error writing to file: %s (%s)", spec.path, platform::ErrorText(error).c_str());
    }
}

void XFile::ReadRaw(void* buffer, std::uint32_t& count)
{
    if (count == 0) {
        return;
    }
    // Bytes still buffered belong before the current offset; written after the read, they would
    // land in the wrong place.
    Flush();
    std::size_t done = 0;
    const int error = platform::ReadFully(handle.Get(), buffer, count, done);
    lastError = error;
    if (error != 0) {
        ThrowError(error, "Error reading from file: %s", spec.path);
    }
    count = static_cast<std::uint32_t>(done);
}

void XFile::Read(void* buffer, std::uint32_t& count)
{
    char* out = static_cast<char*>(buffer);
    const std::uint32_t requested = count;
    std::uint32_t delivered = 0;
    // A request may straddle the window's end. With a window of 0 to 1024, position 1000 and 100
    // bytes asked, 24 come from here; the refill starts at 1024, supplies the other 76 and leaves
    // position at 1100.
    if (position >= bufferStart && position < bufferEnd) {
        delivered =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(bufferEnd - position, requested));
        std::memcpy(out, readBuffer.get() + (position - bufferStart), delivered);
        position += delivered;
    }
    if (delivered == requested) {
        count = delivered;
        return;
    }
    std::uint32_t remaining = requested - delivered;
    if (readBuffer) {
        // The offset differs from position after a step back or a Seek by the caller; a buffered
        // read follows position.
        if (Tell() != position) {
            Seek(static_cast<std::int64_t>(position), kSeekBegin);
        }
        // Larger requests go straight into the caller's memory, since the window could not hold
        // them.
        if (remaining <= kWindowSize) {
            // At or past end the window stays empty rather than wrapping.
            const std::uint64_t windowEnd =
                std::max(position, std::min(position + kWindowSize, end));
            std::uint32_t filled = static_cast<std::uint32_t>(windowEnd - position);
            bufferStart = position;
            // The window is declared empty before it is overwritten: if ReadRaw throws, the old
            // bounds must not describe the new, incomplete contents.
            bufferEnd = position;
            ReadRaw(readBuffer.get(), filled);
            bufferEnd = bufferStart + filled;
            const std::uint32_t taken = std::min(remaining, filled);
            std::memcpy(out + delivered, readBuffer.get(), taken);
            position += taken;
            count = delivered + taken;
            return;
        }
    }
    ReadRaw(out + delivered, remaining);
    position += remaining;
    count = delivered + remaining;
}

void XFile::StepBack()
{
    // The byte before position must lie in the window. For a window of 1024 to 2048, position 2048
    // steps to 2047 in memory, but position 1024 needs a seek to 1023.
    if (position > bufferStart && position - 1 < bufferEnd) {
        --position;
        return;
    }
    // A refill leaves the descriptor ahead of position, so the step is taken
    // from position itself; unbuffered, the two are the same.
    if (position > 0) {
        position = Seek(static_cast<std::int64_t>(position) - 1, kSeekBegin);
    }
}

char XFile::PeekByte()
{
    char byte = 0;
    std::uint32_t count = 1;
    Read(&byte, count);
    // At the end nothing was consumed, so there is nothing to step back over.
    if (count == 1) {
        StepBack();
    }
    return byte;
}

void XFile::WriteOut(const void* bytes, std::size_t count)
{
    const int error = platform::WriteFully(handle.Get(), bytes, count);
    lastError = error;
    if (error != 0) {
        ThrowWriteError(error, "Error writing to file: %s (%s)", spec.path, platform::ErrorText(error).c_str());
    }
}

void XFile::WriteRaw(const void* bytes, std::uint32_t count)
{
    // A file that is not open for writing fails at once, as it always did.
    if (!handle.IsOpen() || (mode & (kModeWrite | kModeReplace)) == 0) {
        WriteOut(bytes, count);
        return;
    }
    // Pending bytes go out before a block that would overflow the buffer: 65000 pending and 1000
    // new exceed 65536. A block of the full buffer size overflows with even one byte pending, so
    // the direct write below cannot overtake earlier bytes.
    if (pending_.size() + count > kWriteBufferSize) {
        Flush();
    }
    if (count >= kWriteBufferSize) {
        WriteOut(bytes, count);
        return;
    }
    if (pending_.capacity() < kWriteBufferSize) {
        pending_.reserve(kWriteBufferSize);
    }
    pending_.append(static_cast<const char*>(bytes), count);
}

void XFile::Flush()
{
    // With nothing pending, neither the descriptor nor lastError is touched, so callers can flush
    // unconditionally.
    if (pending_.empty()) {
        return;
    }
    // Written or not, the bytes are done with: a failed write is not
    // repeated by the next flush.
    const auto clear = [this] { pending_.clear(); };
    const ScopeExit<decltype(clear)> done(clear);
    WriteOut(pending_.data(), pending_.size());
}

void XFile::WriteBytes(const char* bytes, std::uint32_t count)
{
    // If this throws, position and end stay unchanged. Bytes merely buffered are already counted,
    // and a later failed Flush does not take them back.
    WriteRaw(bytes, count);
    position += count;
    if (end < position) {
        end = position;
    }
}

void XFile::Write(const char* text)
{
    if (text) {
        WriteBytes(text, static_cast<std::uint32_t>(std::strlen(text)));
    }
}

void XFile::Write(const XString& text)
{
    WriteBytes(text.CStr(), static_cast<std::uint32_t>(text.Length()));
}

void XFile::Sync()
{
    // Syncing covers only what the system has received, so the buffer must go first.
    Flush();
    const int error = platform::SyncFile(handle.Get());
    lastError = error;
    if (error != 0) {
        ThrowWriteError(error, "Error flushing file: %s (%s)", spec.path, platform::ErrorText(error).c_str());
    }
}

bool XFile::Commit(platform::Publication how)
{
    XFileSet atOnce;
    return Commit(atOnce, how);
}

bool XFile::Commit(XFileSet& set, platform::Publication how)
{
    // This closes the file, but Close leaves spec intact, so the set can still be told which name
    // to give.
    CompleteReplacement();
    return set.Add(spec, how);
}

void XFile::CompleteReplacement()
{
    if (mode != kModeReplace || !handle.IsOpen()) {
        ThrowError(0, "Can't commit a file that is not being replaced: %s", spec.path);
    }
    try {
        Sync();
    } catch (const XException&) {
        // mode is still kModeReplace here, so Close discards the partial file; the original
        // exception is then passed on.
        Close();
        throw;
    }
    const int error = platform::CompletePartial(handle, platform::Utf8FromCp1252(spec.path));
    lastError = error;
    // Closing comes before the error test so that both outcomes reset the object. A handle still
    // open at this point would have its partial file discarded. Sync has emptied the buffer, so
    // Close leaves lastError alone.
    Close();
    if (error != 0) {
        ThrowWriteError(error, "Could not replace file ( %d ): %s (%s)", error, spec.path,
                        platform::ErrorText(error).c_str());
    }
}

std::uint64_t XFile::Tell()
{
    Flush();
    std::int64_t offset = 0;
    const int error = platform::Tell(handle.Get(), offset);
    lastError = error;
    if (error != 0) {
        ThrowError(0, "Error getting file position: %s", spec.path);
    }
    return static_cast<std::uint64_t>(offset);
}

std::uint64_t XFile::Seek(std::int64_t distance, int method)
{
    const platform::SeekFrom from = method == kSeekBegin     ? platform::SeekFrom::kBegin
                                    : method == kSeekCurrent ? platform::SeekFrom::kCurrent
                                                             : platform::SeekFrom::kEnd;
    // Flushing after the move would put the buffered bytes at the new offset.
    Flush();
    std::int64_t offset = 0;
    lastError = platform::Seek(handle.Get(), distance, from, offset);
    if (lastError != 0) {
        // platform::Tell is called directly because the member Tell would overwrite the seek's
        // lastError and could throw.
        platform::Tell(handle.Get(), offset);
    }
    return static_cast<std::uint64_t>(offset);
}

void XFile::SeekToEnd()
{
    // Moves the descriptor only; position keeps its value.
    Seek(0, kSeekEnd);
}

std::uint64_t XFile::GetSize()
{
    Flush();
    std::int64_t size = 0;
    lastError = platform::FileSize(handle.Get(), size);
    // A failure also gives 0, so only lastError tells it from an empty file.
    return lastError == 0 ? static_cast<std::uint64_t>(size) : 0;
}
