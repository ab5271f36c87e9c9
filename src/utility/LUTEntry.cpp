/*
 * Orders records by their leading text and frees the entries a vector owns.
 */
#include "utility/LUTEntry.h"

#include <type_traits>

#include "utility/XVector.h"

static_assert(std::is_standard_layout_v<XString> && !std::is_polymorphic_v<LUTEntry>,
              "CompareByText reads the text at the start of a record");

int CompareByText(const void* a, const void* b)
{
    const char* left = static_cast<const XString*>(a)->CStr();
    const char* right = static_cast<const XString*>(b)->CStr();
    for (;; ++left, ++right) {
        const int l = static_cast<signed char>(*left);
        const int r = static_cast<signed char>(*right);
        // Both values lie in -128 to 127, so the difference cannot overflow. Byte 0xE9 is -23 and
        // sorts before 'A' (65).
        if (l != r) {
            return l - r;
        }
        if (l == 0) {
            return 0;
        }
    }
}

void DeleteLUTEntries(XVector* vector)
{
    if (vector == nullptr) {
        return;
    }
    for (int i = 0; i < vector->Count(); ++i) {
        delete vector->Get<LUTEntry>(i);
    }
    // Goes last, since the loop reads the entry pointers from this storage.
    vector->ReleaseStorage();
}
