#include "Sdk/Api/Common/OptionalAction.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

OptionalAction::OptionalAction(const std::function<void()>& action) : action_(action) {}

bool OptionalAction::IsPresent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return action_.is_initialized();
}

void OptionalAction::Perform() {
    boost::optional<std::function<void()>> action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        action.swap(action_);
    }
    TAVRIN_DEBUG_ASSERT(action, "Attempting to perform an action that is not present (e.g. already performed)");
    if (action && *action) {
        (*action)();
    }
}

void OptionalAction::Dismiss() {
    boost::optional<std::function<void()>> action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        action.swap(action_);
    }
}

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
