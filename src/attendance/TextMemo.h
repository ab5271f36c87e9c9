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
    // The most texts the memo holds: past it, it starts again, so that no
    // source can make it grow without end.
    static constexpr std::size_t kLimit = 10000;

    // What compute(text) gave for the text, computed on its first call
    // since the memo last started again. The reference holds until the next
    // call.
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
    std::string key_;
    std::unordered_map<std::string, Value> values_;
};

}  // namespace Attendance
