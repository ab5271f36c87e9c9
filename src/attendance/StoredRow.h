#pragma once
// The stored form of a row's values: no value from the source keeps an
// apostrophe, so the keys stay those the cache has always held. Only the
// values that hold one are copied; the rest stay borrowed from the row. The
// source record's key stays as it is: the source is asked for it again.

#include <cstring>
#include <string>

#include "attendance/AttendanceCache.h"

namespace Attendance {

class StoredRow {
public:
    explicit StoredRow(const Row& row) : row_(row)
    {
        const char** values[] = {&row_.studentKey, &row_.key,    &row_.oldCode, &row_.newCode, &row_.reason,
                                 &row_.excused,    &row_.absent, &row_.tardy,   &row_.truant,  &row_.discipline};
        int used = 0;
        for (const char** value : values) {
            if (std::strchr(*value, '\'') == nullptr) {
                continue;
            }
            std::string& copy = copies_[used++];
            for (const char* p = *value; *p != '\0'; ++p) {
                if (*p != '\'') {
                    copy += *p;
                }
            }
            *value = copy.c_str();
        }
    }
    StoredRow(const StoredRow&) = delete;
    StoredRow& operator=(const StoredRow&) = delete;

    const Row& Get() const { return row_; }

private:
    Row row_;
    std::string copies_[10];
};

}  // namespace Attendance
