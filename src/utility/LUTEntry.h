#pragma once
// LUTEntry is one key and value pair of a lookup table. Lookup tables and
// sorted name sets are XVectors ordered by CompareByText and own their
// entries: the filler frees them with DeleteLUTEntries.

#include "utility/XString.h"

class XVector;

struct LUTEntry {
    LUTEntry(const XString& entryKey, const XString& entryValue) : key(entryKey), value(entryValue) {}

    XString key;
    XString value;
};

// Compares the leading XString of two records byte by byte, the bytes taken
// as signed (so 0x80 and above sort before ASCII). A record qualifies when
// its first member is an XString and it has no virtual functions (a vtable
// pointer would stand where the text is expected).
int CompareByText(const void* a, const void* b);

// Deletes every non-null entry and frees the storage; the vector itself,
// its growth step and its comparator stay. A null vector is left alone.
void DeleteLUTEntries(XVector* vector);
