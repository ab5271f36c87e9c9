/*
 * Stores the rows of one result column append by append and turns single cells back into values.
 * An append adds one row, even for NULL or overflow, so the row number alone finds a cell: by
 * division into a fixed-size block, or by a chunk search and two end offsets. Variable values go
 * through Reserve, a copy and Commit, in that order, because Commit books the bytes in the chunk
 * Reserve left last. Appending never moves stored bytes, so a View outlives later appends but not
 * Clear.
 */
#include "platform/ado/ColumnData.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/ado/ComError.h"
#include "platform/ado/OdbcHandle.h"

namespace ado {

namespace {

// Row 5000 lies in block 1 at position 904 (5000 - 4096); with 8-byte values a block takes 32 KiB.
constexpr std::size_t kRowsPerBlock = 4096;
// A column's chunks start small and double up to the largest: most result
// sets are a lookup's few rows, which a chunk of the largest would waste.
constexpr std::size_t kFirstChunkBytes = 8 * 1024;
// Standard chunks run 8, 16, 32, 64, 128 and then 256 KiB each.
constexpr std::size_t kChunkBytes = 256 * 1024;

// Gives 0 for the variable kinds, whose lengths come from ends_ instead.
std::size_t FixedSizeOf(CellKind kind)
{
    switch (kind) {
    case CellKind::kInt32: return sizeof(std::int32_t);
    case CellKind::kInt64: return sizeof(std::int64_t);
    case CellKind::kDouble:
    case CellKind::kDate: return sizeof(double);
    case CellKind::kBool: return 1;
    default: return 0;
    }
}

unsigned char FoldCp1252(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c + 32);
    }
    // 0xD7 is the multiplication sign, not a letter; adding 32 would make it equal to the division
    // sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<unsigned char>(c + 32);
    }
    switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
    }
}

// The state HY001 makes ComError's short meaning "Memory allocation error".
ComError TooLarge()
{
    Error error;
    error.SqlState = "HY001";
    error.Description = "[HY001] A value of more than 4 GiB cannot be held in memory";
    error.Source = "ADODB.Recordset";
    return ComError(kHrFetchFailed, Errors({error}));
}

}  // namespace

ColumnData::ColumnData(std::string name, CellKind kind, long attributes)
    : name_(std::move(name)), kind_(kind), attributes_(attributes), fixedSize_(FixedSizeOf(kind)),
      nextChunkBytes_(kFirstChunkBytes)
{
}

void ColumnData::AppendNull()
{
    // rows_ is still the index of the row being added; the append below advances it.
    nulls_.Set(rows_);
    if (IsVariable()) {
        Reserve(0);
        Commit(0);
    } else {
        // A NULL takes a full slot of zeros, so later rows keep their computed places. Eight bytes
        // cover the widest fixed kind.
        static const unsigned char kZero[8] = {};
        AppendFixed(kZero);
    }
}

void ColumnData::AppendFixed(const void* value)
{
    if (rows_ / kRowsPerBlock >= blocks_.size()) {
        // Not zero-filled: a row's bytes are written before it counts.
        blocks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[kRowsPerBlock * fixedSize_]));
    }
    unsigned char* target = blocks_.back().get() + (rows_ % kRowsPerBlock) * fixedSize_;
    // Constant sizes let the copies compile to plain moves.
    switch (fixedSize_) {
    case 8: std::memcpy(target, value, 8); break;
    case 4: std::memcpy(target, value, 4); break;
    default: std::memcpy(target, value, fixedSize_); break;
    }
    ++rows_;
}

void ColumnData::AppendOverflow()
{
    // For fixed-size kinds only: the zeros below fill a block slot, and the bit keeps them from
    // being read as a real value.
    overflow_.Set(rows_);
    static const unsigned char kZero[8] = {};
    AppendFixed(kZero);
}

char* ColumnData::Reserve(std::size_t length)
{
    // Caps a chunk's capacity too, so each end offset fits the 32 bits of ends_. Nothing has
    // changed yet when this throws.
    if (length > UINT32_MAX) {
        throw TooLarge();
    }
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < length) {
        Chunk chunk;
        // With 16 KiB next, a 300 KiB value gets a chunk of exactly its size, not standard, and
        // the next standard chunk is still 16 KiB.
        chunk.standard = length <= nextChunkBytes_;
        chunk.capacity = std::max(nextChunkBytes_, length);
        // Not zero-filled: only the bytes of committed values are read.
        chunk.data.reset(new char[chunk.capacity]);
        chunk.firstRow = rows_;
        chunks_.push_back(std::move(chunk));
        if (chunks_.back().standard) {
            nextChunkBytes_ = std::min(kChunkBytes, 2 * nextChunkBytes_);
        }
    }
    return chunks_.back().data.get() + chunks_.back().used;
}

// Needs a Reserve of at least this length just before. A length of 0 is a valid row whose end
// equals its start.
void ColumnData::Commit(std::size_t length)
{
    Chunk& chunk = chunks_.back();
    chunk.used += length;
    ends_.push_back(static_cast<std::uint32_t>(chunk.used));
    ++rows_;
}

void ColumnData::AppendBytes(const char* data, std::size_t length)
{
    char* target = Reserve(length);
    // An empty value may come with a null pointer, which memcpy must not be given.
    if (length > 0) {
        std::memcpy(target, data, length);
    }
    Commit(length);
}

void ColumnData::AppendUtf8(const char* data, std::size_t length)
{
    // ASCII bytes are the same in both encodings, so they skip the temporary string. Otherwise the
    // stored length is that of the converted text.
    if (IsAscii(data, length)) {
        AppendBytes(data, length);
        return;
    }
    std::string converted = platform::Cp1252FromUtf8(std::string_view(data, length));
    AppendBytes(converted.data(), converted.size());
}

void ColumnData::Clear()
{
    rows_ = 0;
    if (blocks_.size() > 1) {
        blocks_.resize(1);
    }
    // The largest standard chunk stays; those made for one large value go.
    const auto kept = std::find_if(chunks_.rbegin(), chunks_.rend(), [](const Chunk& c) { return c.standard; });
    // Searching from the back finds the largest, as standard sizes never shrink. It is moved out
    // before clear() would free it, and starts again at row 0.
    if (kept != chunks_.rend()) {
        Chunk chunk = std::move(*kept);
        chunk.used = 0;
        chunk.firstRow = 0;
        chunks_.clear();
        chunks_.push_back(std::move(chunk));
    } else {
        chunks_.clear();
    }
    ends_.clear();
    nulls_.Clear();
    overflow_.Clear();
}

const ColumnData::Chunk& ColumnData::ChunkOf(std::size_t row) const
{
    // Finds the first chunk that starts after the row and steps back one. With chunks starting at
    // rows 0, 500 and 900, row 500 gives the second. The row must exist.
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), row,
                                  [](std::size_t r, const Chunk& c) { return r < c.firstRow; });
    return *(after - 1);
}

std::string_view ColumnData::View(std::size_t row) const
{
    if (!IsVariable() || row >= rows_) {
        return {};
    }
    const Chunk& chunk = ChunkOf(row);
    // Offsets restart in each chunk, so the previous row's end means nothing for a chunk's first
    // row.
    const std::size_t begin = row == chunk.firstRow ? 0 : ends_[row - 1];
    return std::string_view(chunk.data.get() + begin, ends_[row] - begin);
}

const unsigned char* ColumnData::FixedAt(std::size_t row) const
{
    return blocks_[row / kRowsPerBlock].get() + (row % kRowsPerBlock) * fixedSize_;
}

Value ColumnData::GetValue(std::size_t row) const
{
    if (row >= rows_) {
        return Value();
    }
    if (IsNull(row)) {
        return Value::Null();
    }
    // Must come before the switch, which would return the zero placeholder as a value.
    if (IsOverflow(row)) {
        return Value();
    }
    switch (kind_) {
    case CellKind::kText: return Value::Text(std::string(View(row)));
    case CellKind::kDecimal: return Value::Decimal(std::string(View(row)));
    case CellKind::kBytes: return Value::Bytes(std::string(View(row)));
    case CellKind::kInt32: {
        std::int32_t v;
        std::memcpy(&v, FixedAt(row), sizeof v);
        return Value::Int32(v);
    }
    case CellKind::kInt64: {
        std::int64_t v;
        std::memcpy(&v, FixedAt(row), sizeof v);
        return Value::Int64(v);
    }
    case CellKind::kDouble:
    case CellKind::kDate: {
        double v;
        std::memcpy(&v, FixedAt(row), sizeof v);
        return kind_ == CellKind::kDate ? Value::Date(v) : Value::Double(v);
    }
    case CellKind::kBool: return Value::Bool(*FixedAt(row) != 0);
    }
    return Value();
}

// An overflowed cell still reports the full size of its kind; only NULL and rows past the end give
// 0.
long ColumnData::ActualSize(std::size_t row) const
{
    if (row >= rows_ || IsNull(row)) {
        return 0;
    }
    return IsVariable() ? static_cast<long>(View(row).size()) : static_cast<long>(fixedSize_);
}

// Compares byte by byte, which is enough because Windows-1252 has one byte per character and
// folding keeps the length.
bool SameFieldName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCp1252(static_cast<unsigned char>(a[i])) != FoldCp1252(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace ado
