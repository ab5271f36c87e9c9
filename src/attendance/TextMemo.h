#pragma once
// A memo of what a text gives: the fill and the export meet the same few
// hundred days in millions of rows, and reading a date costs more than the
// rest of a row's store.

#include <cstddef>
#include <string>
#include <unordered_map>

namespace Attendance {

template <typename Value>
class TextMemo {
public:
    // What compute(text) gave for the text, computed on its first call. The
    // reference holds until the next call. Past kLimit texts the memo
    // starts again, so that no source can make it grow without end.
    template <typename Compute>
    const Value& Get(const char* text, Compute compute)
    {
        key_.assign(text);
        const auto found = values_.find(key_);
        if (found != values_.end()) {
            return found->second;
        }
        if (values_.size() >= kLimit) {
            values_.clear();
        }
        return values_.emplace(key_, compute(text)).first->second;
    }

private:
    static constexpr std::size_t kLimit = 10000;
    std::string key_;
    std::unordered_map<std::string, Value> values_;
};

}  // namespace Attendance
