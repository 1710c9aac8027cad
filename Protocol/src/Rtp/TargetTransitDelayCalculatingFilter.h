#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/Math/IRollingMinimum.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Rtp/TargetTransitDelay.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Works out the transit delay (arrival less media time) at which a jitter buffer should release
// payloads: the rolling minimum of the transits plus a multiple of the jitter last announced by a
// `JitterUpdate` control payload, smoothed by a moving average. Publishes a `TargetTransitDelay` on
// its event for the first RTP payload and afterwards when the average moved by at least the minimum
// change and the minimum update interval passed. Listeners run synchronously on the pipeline's
// thread. Every payload is passed on unchanged.
class TargetTransitDelayCalculatingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    using Event = event::EventHandler<const std::shared_ptr<TargetTransitDelay>&>;

    TargetTransitDelayCalculatingFilter(
        const std::shared_ptr<math::IRollingMinimum<long long>>& rollingMinimum,
        const std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>>& movingAverage,
        const std::chrono::microseconds& minimumChangeForUpdate, double jitterMultiplier,
        const std::chrono::microseconds& minimumUpdateInterval,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    const std::shared_ptr<Event>& GetTargetTransitDelayEvent() const { return targetTransitDelayEvent_; }

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    void HandleRtp(const pipeline::Payload& payload);

    const std::shared_ptr<math::IRollingMinimum<long long>> rollingMinimumTransitDelay_;
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>> movingTargetTransitDelayAverage_;
    const std::chrono::microseconds minimumChangeForUpdate_;
    const double jitterMultiplier_;
    const std::chrono::microseconds minimumUpdateInterval_;
    const std::shared_ptr<Event> targetTransitDelayEvent_;
    boost::optional<std::chrono::microseconds> currentJitter_;
    std::shared_ptr<TargetTransitDelay> lastTargetTransitDelay_;
    int64_t lastUpdateTime_ = std::numeric_limits<int64_t>::min();
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
