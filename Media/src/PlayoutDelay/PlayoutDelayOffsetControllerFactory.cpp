#include "Media/PlayoutDelay/PlayoutDelayOffsetControllerFactory.h"

#include "PlayoutDelayOffsetStrategyForHighOnTimePercentage.h"
#include "PlayoutDelayOffsetStrategyForLowOnTimePercentage.h"
#include "PlayoutDelayOffsetStrategyForOverride.h"
#include "PlayoutDelayOffsetStrategyForRangeLimitation.h"
#include "PlayoutDelayOffsetStrategyForStrictMode.h"
#include "PlayoutDelayOffsetStrategyForTimeThrottling.h"

#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetCompositeStrategy.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetController.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IStreamSubscription.h"

#include <algorithm>
#include <limits>

namespace tavrin {
namespace media {
namespace playoutdelay {
namespace {

constexpr int64_t kLargestIncreaseRate = 100000;  // microseconds per second
constexpr int64_t kLargestDecreaseRate = 20000;
constexpr std::chrono::milliseconds kMaximumOffsetWithoutAnnouncement{800};

}  // namespace

std::chrono::milliseconds PlayoutDelayOffsetControllerFactory::TryGetMaximumPlayoutDelayOffset(
    const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions, bool* found) {
    int64_t maximum = std::numeric_limits<int64_t>::max();
    *found = true;
    for (const auto& subscription : subscriptions) {
        const auto sdp = subscription->GetSdp();
        TAVRIN_CHECK(sdp && sdp->GetSdpMedias().size() == 1, "Subscription needs one media track");
        std::shared_ptr<const protocol::sdp::Interval> interval;
        if (!protocol::sdp::SdpAccessHelper::TryGetIntervalFromMediaOrParent(
                sdp->GetSdpMedias().front(), protocol::sdp::SdpAttributeValueType::kXPlayoutDelay, &interval) ||
            !interval) {
            continue;
        }
        if (interval->maxInterval) {
            maximum = std::min<int64_t>(maximum, (*interval->maxInterval - interval->interval).count());
        } else {
            *found = false;
        }
    }
    if (maximum == std::numeric_limits<int64_t>::max()) {
        *found = false;
        return kMaximumOffsetWithoutAnnouncement;
    }
    return std::chrono::milliseconds(maximum);
}

std::shared_ptr<PlayoutDelayOffsetController> PlayoutDelayOffsetControllerFactory::CreateController(
    const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) const {
    bool found = false;
    const auto maximum = TryGetMaximumPlayoutDelayOffset(subscriptions, &found);
    const auto throttling =
        std::make_shared<PlayoutDelayOffsetStrategyForTimeThrottling>(kLargestIncreaseRate, kLargestDecreaseRate);
    const auto overrides =
        observableFactory_->CreateBehaviorSubject<boost::optional<std::chrono::milliseconds>, std::exception>();
    const auto adaptive = std::make_shared<PlayoutDelayOffsetCompositeStrategy>(
        std::initializer_list<std::shared_ptr<IPlayoutDelayOffsetStrategy>>{
            std::make_shared<PlayoutDelayOffsetStrategyForLowOnTimePercentage>(
                telemetryMetricObserver, OnTimePercentageChangeTracker(timeProvider_)),
            std::make_shared<PlayoutDelayOffsetStrategyForHighOnTimePercentage>(
                telemetryMetricObserver, OnTimePercentageChangeTracker(timeProvider_)),
            std::make_shared<PlayoutDelayOffsetStrategyForRangeLimitation>(std::chrono::milliseconds(0), maximum),
            std::make_shared<PlayoutDelayOffsetStrategyForOverride>(overrides), throttling});
    const auto strict = std::make_shared<PlayoutDelayOffsetCompositeStrategy>(
        std::initializer_list<std::shared_ptr<IPlayoutDelayOffsetStrategy>>{
            std::make_shared<PlayoutDelayOffsetStrategyForOverride>(overrides),
            std::make_shared<PlayoutDelayOffsetStrategyForStrictMode>(), throttling});
    auto controller = std::make_shared<PlayoutDelayOffsetController>(strict, adaptive, timerFactory_, timeProvider_,
                                                                     observableFactory_, overrides, logger_);
    controller->SetMode(found ? PlayoutDelayMode::Adaptive : PlayoutDelayMode::Strict);
    return controller;
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
