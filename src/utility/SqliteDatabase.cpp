#include "utility/Sqlite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include <sqlite3.h>

#include "platform/CodePage.h"
#include "platform/HeldFolder.h"

namespace sqlite {

namespace {

constexpr const char* kOpen = "sqlite::Database::Open";
constexpr const char* kExecute = "sqlite::Database::Execute";
// The engine's default busy handler retries a locked file for this long.
constexpr int kBusyTimeoutMs = 30000;

struct EngineFree {
    void operator()(char* text) const { sqlite3_free(text); }
};
using EngineText = std::unique_ptr<char, EngineFree>;

std::string ErrorMessage(const char* engineMessage, const char* text, const char* where)
{
    std::string message = "Sql Error: ";
    message += engineMessage ? engineMessage : "";
    message += " (";
    message += text ? text : "";
    message += ") (";
    message += where ? where : "";
    message += ")";
    return message;
}

// Throws the class that resultCode & 255 selects (see CheckResult).
[[noreturn]] void ThrowResult(int resultCode, const char* where, const char* engineMessage, const char* text)
{
    switch (resultCode & 255) {
    case SQLITE_PERM:
        throw PermError(resultCode, where, engineMessage, text);
    case SQLITE_ABORT:
        throw AbortError(resultCode, where, engineMessage, text);
    case SQLITE_BUSY:
        throw BusyError(resultCode, where, engineMessage, text);
    case SQLITE_IOERR:
        throw IOError(resultCode, where, engineMessage, text);
    case SQLITE_MISMATCH:
        throw DataTypeMismatchError(resultCode, where, engineMessage, text);
    default:
        throw SqlError(resultCode, where, engineMessage, text);
    }
}

// A copy through the engine's allocator; none for a null or empty text or
// when the allocation fails.
char* SqliteStrDup(const char* text)
{
    if (!text || !*text) {
        return nullptr;
    }
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(sqlite3_malloc64(size));
    if (copy) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

// The engine's own file layer, which the one below stands on.
sqlite3_vfs*& EngineFileLayer()
{
    static sqlite3_vfs* layer = nullptr;
    return layer;
}

// The engine resolves the symbolic links of a database's path before using
// it, /proc/self/fd/N among them: a database opened through a held folder's
// path would take the folder's path at the open, and its rollback journal,
// made later, whatever that path leads to by then. This layer keeps such
// paths as given, so the kernel resolves every file of the database through
// the folder's descriptor; other paths go as the engine takes them.
int KeepHeldFolderPaths(sqlite3_vfs*, const char* path, int size, char* out)
{
    sqlite3_vfs* engine = EngineFileLayer();
    if (std::strncmp(path, platform::kHeldFolderPathPrefix, sizeof platform::kHeldFolderPathPrefix - 1) != 0) {
        return engine->xFullPathname(engine, path, size, out);
    }
    const std::size_t length = std::strlen(path);
    if (length >= static_cast<std::size_t>(size)) {
        return SQLITE_CANTOPEN;
    }
    std::memcpy(out, path, length + 1);
    return SQLITE_OK;
}

// The engine's file layer with KeepHeldFolderPaths, registered at the first
// call; null (the engine's default) when the engine refuses it.
const char* FileLayerName()
{
    static const char* const name = []() -> const char* {
        static sqlite3_vfs layer;
        static const char kName[] = "korvadel";
        EngineFileLayer() = sqlite3_vfs_find(nullptr);
        if (EngineFileLayer() == nullptr) {
            return nullptr;
        }
        // A copy keeps the engine's data for its own calls.
        layer = *EngineFileLayer();
        layer.pNext = nullptr;
        layer.zName = kName;
        layer.xFullPathname = KeepHeldFolderPaths;
        return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? kName : nullptr;
    }();
    return name;
}

// Room after the engine's file for the name of a temporary file: a path
// the engine's layer takes, and the two NULs it expects after a name.
std::size_t TemporaryNameRoom()
{
    return static_cast<std::size_t>(EngineFileLayer()->mxPathname) + 2;
}

int OpenInTemporaryFolder(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);

// A temporary file's name: this prefix, then random bytes in lower-case hex.
const char kTemporaryPrefix[] = "etilqs_";
constexpr std::size_t kTemporaryRandomBytes = 8;
const char kHexDigits[] = "0123456789abcdef";

}  // namespace

bool IsTemporaryFileName(const std::string& name)
{
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    return name.size() == prefix + 2 * kTemporaryRandomBytes && name.compare(0, prefix, kTemporaryPrefix) == 0 &&
           name.find_first_not_of(kHexDigits, prefix) == std::string::npos;
}

// The file layer of one connection with a temporary folder: the shared
// layer's, except that a temporary file (the engine asks for one without a
// name) gets a fresh name in the folder. The engine's own choice of folder
// (sqlite3_temp_directory, TMPDIR) is one for the whole process, which the
// SQLite ODBC driver of a source shares.
struct FileLayer {
    // First: the engine hands the layer's calls this address.
    sqlite3_vfs vfs;
    std::string name;
    // UTF-8, without a trailing '/'.
    std::string folder;

    FileLayer(const std::string& layerName, const char* temporaryFolder) : name(layerName), folder(temporaryFolder)
    {
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        vfs = *EngineFileLayer();
        vfs.pNext = nullptr;
        vfs.zName = name.c_str();
        vfs.xFullPathname = KeepHeldFolderPaths;
        vfs.xOpen = OpenInTemporaryFolder;
        vfs.szOsFile = EngineFileLayer()->szOsFile + static_cast<int>(TemporaryNameRoom());
        const int registered = sqlite3_vfs_register(&vfs, 0);
        CheckResult(registered == SQLITE_OK, registered, nullptr, kOpen, name.c_str());
    }
    ~FileLayer() { sqlite3_vfs_unregister(&vfs); }
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;
};
// The address of its first member is the layer's own.
static_assert(std::is_standard_layout<FileLayer>::value, "FileLayer must be standard-layout");

namespace {

int OpenInTemporaryFolder(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* engine = EngineFileLayer();
    if (name == nullptr) {
        // The engine opens every temporary file exclusive and to be deleted
        // on close, which its layer does at once. The name stays beside the
        // engine's file, as long as the file.
        const auto* layer = reinterpret_cast<const FileLayer*>(vfs);
        unsigned char random[kTemporaryRandomBytes];
        sqlite3_randomness(sizeof random, random);
        char* path = reinterpret_cast<char*>(file) + engine->szOsFile;
        std::string text = layer->folder + "/" + kTemporaryPrefix;
        for (const unsigned char byte : random) {
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 15];
        }
        if (text.size() + 2 > TemporaryNameRoom()) {
            return SQLITE_CANTOPEN;
        }
        std::memcpy(path, text.c_str(), text.size() + 1);
        path[text.size() + 1] = '\0';
        name = path;
    }
    return engine->xOpen(vfs, name, file, flags, outFlags);
}

}  // namespace

SqlError::SqlError(int code, const char* where, const char* engineMessage, const char* text)
    : XException(ErrorMessage(engineMessage, text, where).c_str(), code,
                 engineMessage ? engineMessage : ""),
      where_(where ? where : ""),
      engineMessage_(engineMessage ? engineMessage : ""),
      text_(text ? text : "")
{
}

bool SqlError::IsStorageFault() const
{
    const int primary = Code() & 255;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

void CheckResult(bool success, int resultCode, sqlite3* db, const char* where, const char* text)
{
    if (success) {
        return;
    }
    const char* engineMessage = db ? sqlite3_errmsg(db) : nullptr;
    // A call that does not record its result on the connection (the cache
    // flush) leaves "not an error" there: the code's own text says more.
    if (db != nullptr && sqlite3_errcode(db) == SQLITE_OK && resultCode > 0) {
        engineMessage = sqlite3_errstr(resultCode);
    }
    ThrowResult(resultCode, where, engineMessage, text);
}

void SqliteString::Assign(const char* text)
{
    // Copy before freeing: text may be this string's own.
    char* copy = SqliteStrDup(text);
    Free();
    text_ = copy;
}

void SqliteString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void SqliteString::FormatV(const char* format, va_list arguments)
{
    char* formatted = sqlite3_vmprintf(format, arguments);
    if (formatted && !*formatted) {
        sqlite3_free(formatted);
        formatted = nullptr;
    }
    Free();
    text_ = formatted;
}

void SqliteString::Free()
{
    sqlite3_free(text_);
    text_ = nullptr;
}

void DatabaseKey::Clear()
{
    length = 0;
    std::memset(bytes, 0, sizeof bytes);
}

Database::Database() = default;

Database::~Database()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the engine keeps a refused connection,
        // and with it the file layer it uses.
        static_cast<void>(layer_.release());
    }
}

void Database::Open(const DatabaseKey& key, const char* path, const char* shownAs, const char* temporaryFolder,
                    Missing missing)
{
    path_.Assign(shownAs != nullptr ? shownAs : path);
    key_ = key;
    // One thread uses a connection: the engine's lock around every call of
    // the serialized mode is waste.
    openFlags_ = SQLITE_OPEN_READWRITE | (missing == Missing::kMake ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (db_) {
        return;
    }

    const std::string utf8Path = platform::Utf8FromCp1252(path ? path : "");
    const char* layerName = FileLayerName();
    std::unique_ptr<FileLayer> layer;
    if (temporaryFolder != nullptr && layerName != nullptr) {
        const std::string name = std::string(layerName) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        layer = std::make_unique<FileLayer>(name, temporaryFolder);
        layerName = layer->name.c_str();
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(utf8Path.c_str(), &db, openFlags_, layerName);
    if (opened != SQLITE_OK) {
        // The engine hands out a handle even when the open fails, and keeps
        // the reason on it: read before the handle goes. With no statement
        // on it the close cannot be refused.
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        sqlite3_close(db);
        ThrowResult(opened, kOpen, reason.c_str(), Path());
    }
    db_ = db;
    layer_ = std::move(layer);

    const int extended = sqlite3_extended_result_codes(db_, 1);
    CheckResult(extended == SQLITE_OK, extended, db_, kOpen, "failed");
    const int timeout = sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    CheckResult(timeout == SQLITE_OK, timeout, db_, kOpen, "failed");

    if (key_.length != 0) {
        // Without a cipher the file would be used unenciphered; refuse it.
        // The fresh connection holds no statement, so the close succeeds.
        sqlite3_close(db_);
        db_ = nullptr;
        layer_.reset();
        CheckResult(false, -1, nullptr, kOpen, "Encryption keys are not supported by this build.");
    }
}

void Database::Close()
{
    if (!db_) {
        return;
    }
    const int closed = sqlite3_close(db_);
    if (closed == SQLITE_OK) {
        db_ = nullptr;
        layer_.reset();
    }
    CheckResult(closed == SQLITE_OK, closed, db_, "sqlite::Database::Close", "failed");
}

int Database::Execute(const char* sql)
{
    CheckResult(db_ != nullptr, -1, nullptr, kExecute, "db not open");
    char* rawError = nullptr;
    const int executed = sqlite3_exec(db_, sql, nullptr, nullptr, &rawError);
    const EngineText error(rawError);
    CheckResult(executed == SQLITE_OK, executed, db_, kExecute, error ? error.get() : "failed");
    return sqlite3_changes(db_);
}

std::int64_t Database::LastInsertRowid() const
{
    return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

bool Database::IsReadOnly() const
{
    return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

bool Database::InTransaction() const
{
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void Database::WriteChangedPages()
{
    CheckResult(db_ != nullptr, -1, nullptr, kExecute, "db not open");
    const int written = sqlite3_db_cacheflush(db_);
    CheckResult(written == SQLITE_OK, written, db_, "sqlite::Database::WriteChangedPages", "failed");
}

}  // namespace sqlite
