#pragma once
// A lookup table of the engine: key and value texts kept sorted by key
// (CompareByText: byte order, case-sensitive, no trimming) with at most one
// entry per key, the first one added winning. It owns its entries. Only
// allocation failures throw.

#include "utility/LUTEntry.h"
#include "utility/XString.h"
#include "utility/XVector.h"

class LookupTable {
public:
    explicit LookupTable(int growBy = 5) : entries_(growBy, CompareByText) {}
    ~LookupTable() { Clear(); }
    LookupTable(const LookupTable&) = delete;
    LookupTable& operator=(const LookupTable&) = delete;

    // Adds the pair unless the key is present; true when it was added.
    bool Add(const XString& key, const XString& value);
    // The value stored under the key, or null.
    const XString* Find(const XString& key) const;
    // The value stored under the text, or the text itself.
    XString Lookup(const XString& text) const;
    bool Contains(const XString& key) const { return Find(key) != nullptr; }
    // Empties the table; it is then read from no table.
    void Clear()
    {
        DeleteLUTEntries(&entries_);
        tableRead_ = false;
    }
    // Notes that its builder read the table it is made from: an empty
    // lookup may stand for a table without rows or for one the run could
    // not read.
    void NoteTableRead() { tableRead_ = true; }
    bool TableRead() const { return tableRead_; }

    int Count() const { return entries_.Count(); }
    const LUTEntry& At(int index) const { return *entries_.Get<LUTEntry>(index); }

private:
    XVector entries_;
    bool tableRead_ = false;
};
