/*
 * Derives the playout settings of one media track from its SDP and keeps them current as playout
 * delay offsets arrive. The constructor reads the delay and data timeout, falling back to
 * defaults, computes the ordering buffer and the playback lead from the delay, and seeds a
 * behavior subject with each value. Each offset then republishes delay, buffer and lead, while the
 * data timeout and the plain fields keep their initial values.
 */
#include "Media/PayloadPipelineParameters.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Observable/ExceptionPrinter.h"
#include "Common/Observable/ObservableFactory.h"
#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace media {

namespace {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;

std::chrono::microseconds ReadInterval(const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                                       SdpAttributeValueType type, std::chrono::microseconds fallback) {
    std::shared_ptr<const protocol::sdp::Interval> interval;
    // An attribute that is reported as found but holds no interval counts as missing too.
    if (!SdpAccessHelper::TryGetInterval(media, type, &interval) || interval == nullptr) {
        return fallback;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(interval->interval);
}

}  // namespace

// Before C++17 a static constexpr member bound to a reference needs a definition outside the
// class; operator< below takes kMinOrderingBufferDuration that way.
constexpr std::chrono::microseconds PayloadPipelineParameters::kDefaultPlayoutDelay;
constexpr std::chrono::microseconds PayloadPipelineParameters::kDefaultPlayoutDataTimeout;
constexpr std::chrono::microseconds PayloadPipelineParameters::kPlaybackTimeLeadBeyondDelay;
constexpr std::chrono::microseconds PayloadPipelineParameters::kMinOrderingBufferDuration;

std::chrono::microseconds PayloadPipelineParameters::ComputeOrderingBufferDuration(
    bool canReceiveNack, std::chrono::microseconds playoutDelay) {
    // With NACK the buffer takes a larger share of the delay, leaving time for retransmissions: a
    // delay of 200000 us gives 160000 us with it and 60000 us without, before the minimum is
    // applied.
    const double factor = canReceiveNack ? 0.8 : 0.3;
    const double scaled = std::round(factor * static_cast<double>(playoutDelay.count()));
    // 2^63 as a double: anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Tested before the cast, because converting a double outside the range of int64_t is
    // undefined.
    if (scaled >= kLimit) {
        return std::chrono::microseconds(std::numeric_limits<int64_t>::max());
    }
    const std::chrono::microseconds duration(static_cast<int64_t>(scaled));
    return duration < kMinOrderingBufferDuration ? kMinOrderingBufferDuration : duration;
}

// Later initialisers use canReceiveNack, playoutDelay and orderingBufferDuration, and members are
// initialised in the order of their declaration, so the class must declare these three first and
// in this order.
PayloadPipelineParameters::PayloadPipelineParameters(
    const std::shared_ptr<protocol::sdp::SdpMedia>& media, const std::shared_ptr<OffsetObservable>& playoutDelayOffsets,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
    : canReceiveNack(SdpAccessHelper::CanReceiveNack(media)),
      playoutDelay(ReadInterval(media, SdpAttributeValueType::kXPlayoutDelay, kDefaultPlayoutDelay)),
      orderingBufferDuration(ComputeOrderingBufferDuration(canReceiveNack, playoutDelay)),
      playoutDelaySubject(
          observableFactory->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(playoutDelay)),
      orderingBufferDurationSubject(
          observableFactory->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(orderingBufferDuration)),
      playoutDataTimeoutSubject(observableFactory->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(
          ReadInterval(media, SdpAttributeValueType::kXPlayoutDataTimeout, kDefaultPlayoutDataTimeout))),
      maxPlaybackTimeLeadSubject(observableFactory->CreateBehaviorSubject<std::chrono::microseconds, std::exception>(
          playoutDelay + kPlaybackTimeLeadBeyondDelay)) {
    // The subscription goes last, so that an offset delivered while subscribing finds every subject.
    playoutDelayOffsetSubscription_ = playoutDelayOffsets->Subscribe(OffsetObservable::SubscriberType(
        [this](const std::chrono::milliseconds& offset) { OnPlayoutDelayOffset(offset); }, {},
        [](const std::exception& error) {
            TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Warn)
                << "Ignoring playout delay offset error [" << observable::internal::ErrorText<std::exception>{error}
                << "]";
        }));
}

// The offset handler captures this as a raw pointer, so the subscription is ended before the
// subjects are destroyed.
PayloadPipelineParameters::~PayloadPipelineParameters() {
    if (playoutDelayOffsetSubscription_) {
        playoutDelayOffsetSubscription_->Dispose();
    }
}

void PayloadPipelineParameters::OnPlayoutDelayOffset(std::chrono::milliseconds offset) const {
    // Each offset counts from the negotiated delay, not from the last total: with 200 ms, offsets
    // of 50 and then 20 give 250 and then 220.
    const std::chrono::microseconds total = playoutDelay + offset;
    playoutDelaySubject->OnNext(total);
    orderingBufferDurationSubject->OnNext(ComputeOrderingBufferDuration(canReceiveNack, total));
    maxPlaybackTimeLeadSubject->OnNext(total + kPlaybackTimeLeadBeyondDelay);
}

}  // namespace media
}  // namespace tavrin
