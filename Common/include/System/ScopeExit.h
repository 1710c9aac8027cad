#pragma once

#include <functional>

namespace tavrin {
namespace system {

// Runs a function when destroyed, unless dismissed or moved from.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> onExit);
    ScopeExit(ScopeExit&& other) noexcept;
    ScopeExit& operator=(ScopeExit&&) = delete;
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() noexcept;

    void Dismiss();

private:
    std::function<void()> onExit_;
    bool dismissed_ = false;
};

}  // namespace system
}  // namespace tavrin
