#include "engine/LookupTable.h"

#include <memory>

bool LookupTable::Add(const XString& key, const XString& value)
{
    auto entry = std::make_unique<LUTEntry>(key, value);
    if (entries_.BinarySearch(entry.get()) != nullptr) {
        return false;
    }
    entries_.Add(entry.get());
    entry.release();  // the table owns it now
    return true;
}

const XString* LookupTable::Find(const XString& key) const
{
    // The comparator reads only a record's leading XString: the key is its
    // own probe, and a lookup copies nothing.
    const auto* entry = static_cast<const LUTEntry*>(entries_.BinarySearch(&key));
    return entry != nullptr ? &entry->value : nullptr;
}

XString LookupTable::Lookup(const XString& text) const
{
    const XString* value = Find(text);
    return value != nullptr ? *value : text;
}
