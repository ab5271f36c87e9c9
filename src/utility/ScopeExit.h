#pragma once
// ScopeExit runs an action when its scope is left, however it is left,
// unless dismissed first.

#include <utility>

template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit()
    {
        if (active_) {
            action_();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void Dismiss() { active_ = false; }

private:
    Action action_;
    bool active_ = true;
};
