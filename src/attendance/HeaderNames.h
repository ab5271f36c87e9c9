#pragma once
// The header-name sets of the attendance tables: sorted XString sets
// (CompareByText) that own their names. The fill adds the names of the rows
// it meets, the export those of the rows it must send; a section goes out
// for each name.

#include <memory>

#include "utility/XString.h"
#include "utility/XVector.h"

namespace Attendance {

// Adds a copy of the name unless the set holds it.
inline void JoinHeaderName(XVector& names, const XString& name)
{
    if (names.BinarySearch(&name) != nullptr) {
        return;
    }
    auto copy = std::make_unique<XString>(name);
    names.Add(copy.get());
    copy.release();
}

}  // namespace Attendance
