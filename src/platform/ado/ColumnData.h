#pragma once
// Private to ado/: the rows of one result column, held compactly. Fixed-size
// kinds sit in blocks of raw values; text, decimal text and bytes sit in
// arena chunks with one 32-bit end offset per row; NULL and overflowed cells
// are bits. Nothing is allocated per cell. Appending happens only while a
// record set is being read; reading never changes the column. A streamed
// record set clears its columns for each new block and reuses their first
// block and largest chunk.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Value.h"

namespace ado {

enum class CellKind : std::uint8_t { kText, kDecimal, kBytes, kInt32, kInt64, kDouble, kBool, kDate };

// Bits per row that are mostly clear: words exist only up to the last set
// bit, so rows without one cost nothing.
class BitColumn {
public:
    void Set(std::size_t row)
    {
        if (row / 64 >= words_.size()) {
            words_.resize(row / 64 + 1, 0);
        }
        words_[row / 64] |= std::uint64_t{1} << (row % 64);
    }
    bool Test(std::size_t row) const
    {
        return row / 64 < words_.size() && ((words_[row / 64] >> (row % 64)) & 1u) != 0;
    }
    void Clear() { words_.clear(); }

private:
    std::vector<std::uint64_t> words_;
};

class ColumnData {
public:
    ColumnData(std::string name, CellKind kind, long attributes);
    ColumnData(ColumnData&&) = default;
    ColumnData& operator=(ColumnData&&) = default;

    const std::string& Name() const { return name_; }
    CellKind Kind() const { return kind_; }
    long Attributes() const { return attributes_; }
    bool IsVariable() const { return kind_ <= CellKind::kBytes; }
    // Bytes of one value of a fixed-size kind.
    std::size_t FixedSize() const { return fixedSize_; }

    void AppendNull();
    // A fixed-size value of FixedSize() bytes (int32, int64, double, an OLE
    // date as double, bool as one byte).
    void AppendFixed(const void* value);
    // A date the OLE range cannot hold: reads as overflow.
    void AppendOverflow();
    // Variable kinds: the bytes as they are, or UTF-8 converted to
    // Windows-1252. Throws ComError kHrFetchFailed beyond 4 GiB in one value.
    void AppendBytes(const char* data, std::size_t length);
    void AppendUtf8(const char* data, std::size_t length);
    // Forgets every row, keeping the storage of the first rows for reuse.
    void Clear();

    std::size_t Rows() const { return rows_; }
    bool IsNull(std::size_t row) const { return nulls_.Test(row); }
    bool IsOverflow(std::size_t row) const { return overflow_.Test(row); }
    std::string_view View(std::size_t row) const;  // variable kinds
    Value GetValue(std::size_t row) const;          // Null for NULL, Empty for overflow
    long ActualSize(std::size_t row) const;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::size_t firstRow = 0;
        bool standard = true;  // of the growing sizes, not made for one large value
    };
    char* Reserve(std::size_t length);  // room for one variable value
    void Commit(std::size_t length);
    const Chunk& ChunkOf(std::size_t row) const;
    const unsigned char* FixedAt(std::size_t row) const;

    std::string name_;
    CellKind kind_;
    long attributes_;
    std::size_t fixedSize_ = 0;
    std::size_t rows_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;  // fixed-size kinds
    std::vector<Chunk> chunks_;                              // variable kinds
    std::size_t nextChunkBytes_;                             // of the next standard chunk
    std::vector<std::uint32_t> ends_;  // per row: end offset within its chunk
    BitColumn nulls_;
    BitColumn overflow_;
};

// Compares column names as ADO does, without regard to case; Windows-1252
// letters fold with their capitals.
bool SameFieldName(std::string_view a, std::string_view b);

}  // namespace ado
