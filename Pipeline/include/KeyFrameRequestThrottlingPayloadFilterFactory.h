#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "PayloadFlows.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {
namespace video {

// Makes filters that let a RequiresKeyFrame control payload through only when no other one has passed,
// and no video key frame has been seen, within the interval. Immutable; usable from any thread.
class KeyFrameRequestThrottlingPayloadFilterFactory {
public:
    explicit KeyFrameRequestThrottlingPayloadFilterFactory(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    // A new filter with its own state on every call.
    std::shared_ptr<ISharedPayloadFilter> CreateKeyFrameRequestThrottlingPayloadFilter(
        const std::chrono::microseconds& minInterval) const;

private:
    using Predicate = std::function<bool(const std::shared_ptr<Payload>&)>;

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const Predicate isKeyFrameRequest_;
    const Predicate isKeyFrame_;
};

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
