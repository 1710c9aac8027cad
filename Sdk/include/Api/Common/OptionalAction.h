#pragma once

#include "Sdk/Common/OptionalAction.h"

#include <boost/optional.hpp>

#include <functional>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// An action that runs at most once; once performed or dismissed it is gone.
class OptionalAction : public tavrin::common::OptionalAction {
public:
    explicit OptionalAction(const std::function<void()>& action);

    bool IsPresent() const override;
    // Runs the action on the calling thread, without the lock; an action already gone only warns.
    void Perform() override;
    void Dismiss() override;

private:
    boost::optional<std::function<void()>> action_;
    mutable std::mutex mutex_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
