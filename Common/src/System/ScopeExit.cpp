#include "Common/System/ScopeExit.h"

#include <utility>

namespace tavrin {
namespace system {

ScopeExit::ScopeExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}

ScopeExit::ScopeExit(ScopeExit&& other) noexcept : onExit_(std::move(other.onExit_)), dismissed_(other.dismissed_) {
    other.dismissed_ = true;
}

ScopeExit::~ScopeExit() noexcept {
    // An empty function or one that throws ends the process: the destructor is noexcept.
    if (!dismissed_) {
        onExit_();
    }
}

void ScopeExit::Dismiss() {
    dismissed_ = true;
}

}  // namespace system
}  // namespace tavrin
