#pragma once

#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace threading {
class IDispatcherWithDelay;
}  // namespace threading
namespace sdk {
namespace api {
namespace express {

// The retries of one subscription to a member's stream: its first two setups that fail with "not-ready" are
// set up again after 1 s and 4 s. Destroying it (with the subscribe options that hold it) cancels the retry
// pending.
class MemberStreamSetupRetry {
public:
    static constexpr uint32_t kNotReadyRetries = 2;

    explicit MemberStreamSetupRetry(std::shared_ptr<threading::IDispatcherWithDelay> dispatcher);
    ~MemberStreamSetupRetry();
    MemberStreamSetupRetry(const MemberStreamSetupRetry&) = delete;
    MemberStreamSetupRetry& operator=(const MemberStreamSetupRetry&) = delete;

    // True when the failure was taken over by a retry (the action performed after the delay); false when it
    // is the application's to hear of. Called on the stream monitor's threads.
    bool TryRetry(const tavrin::common::RequestStatus& status,
                  const std::shared_ptr<tavrin::common::OptionalAction>& action);

private:
    const std::shared_ptr<threading::IDispatcherWithDelay> dispatcher_;
    std::atomic<uint32_t> failures_{0};
    std::mutex mutex_;
    std::unique_ptr<disposable::IDisposable> pendingRetry_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
