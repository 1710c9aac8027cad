#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/IPayloadFilterWithRequeuing.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

namespace tavrin {
namespace environment {
class ITimer;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace pipeline {
class ControlPacketFactory;
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

// The prediction of the next audio payload: when it is due, its time stamps and its size.
struct NextPacketLossInfo final : public system::IPrintable {
    using TimePoint = std::chrono::microseconds;
    static constexpr TimePoint kNever{std::numeric_limits<int64_t>::min()};

    TimePoint dueTime = kNever;
    TimePoint approxLocal = kNever;
    TimePoint approxSegmentStart = kNever;
    uint64_t lostSamples = 0;
    uint64_t sampleRate = 0;
    uint64_t lostPacketSequenceNumber = 0;
    pipeline::PayloadIdentifier identifier;

    void Print(std::ostream* stream) const override;
};

// Stands in front of the Opus decoder of a received stream. When the next audio payload has not
// arrived a margin before it is due, a PLCTrigger control payload takes its place, frame after
// frame; a payload arriving after its frame was concealed is dropped. Concealment is attempted only
// while the playout delay leaves at least 40 ms beyond the ordering buffer's hold duration.
//
// ApplyFilter runs on the pipeline thread; the timer fires on the timer's thread and only asks,
// through the requeue event, for a PLCTrigger to be fed back on the pipeline thread.
class AudioPacketLossCompensationTriggerFilter final : public pipeline::IPayloadFilterWithRequeuing {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    static constexpr std::chrono::microseconds kReservedDelay{30000};
    static constexpr std::chrono::microseconds kMinimumMargin{10000};
    static constexpr std::chrono::microseconds kMaximumMargin{30000};

    static std::shared_ptr<AudioPacketLossCompensationTriggerFilter> CreateAudioPacketLossCompensationTriggerFilter(
        const std::shared_ptr<DurationObservable>& playoutDelay,
        const std::shared_ptr<DurationObservable>& orderingBufferHoldDuration,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<logging::Logger>& logger);

    AudioPacketLossCompensationTriggerFilter(
        const std::shared_ptr<DurationObservable>& playoutDelay,
        const std::shared_ptr<DurationObservable>& orderingBufferHoldDuration,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~AudioPacketLossCompensationTriggerFilter() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    std::unique_ptr<disposable::IDisposable> RegisterOnRequeueRequestHandler(
        const RequeueRequestDelegate& delegate) override;

    void OnPlayoutDelayUpdated(const std::chrono::microseconds& playoutDelay);
    void OnOrderingBufferHoldDurationUpdated(const std::chrono::microseconds& holdDuration);

private:
    using RequeueEvent =
        event::EventHandler<const std::shared_ptr<pipeline::Payload>&, const pipeline::SharedPayloadSinkHandler&>;

    void Initialize();
    void UpdateNextPayloadDueMargin();
    void HandleAudio(const std::shared_ptr<pipeline::Payload>& payload, const pipeline::SharedPayloadSinkHandler& sink);
    void HandleTrigger(const std::shared_ptr<pipeline::Payload>& payload,
                       const pipeline::SharedPayloadSinkHandler& sink);
    void SchedulePastDueTimerIfDueTimeIsInFuture(const std::shared_ptr<pipeline::Payload>& payload);
    // Arms the timer for the moment unless it is armed for one no later: every payload moves the
    // moment forward, and the timer takes up the later moment when it fires, on its own thread.
    void ArmPastDueTimerFor(int64_t fireAt, int64_t now);
    // On the timer's thread: true when the moment has come and is used up.
    bool TakePastDueExpiry();
    void OnPastDueTimerExpired();
    NextPacketLossInfo Prediction() const;
    std::chrono::microseconds Now() const;

    const std::shared_ptr<RequeueEvent> requeueRequestEventHandler_;
    const std::shared_ptr<environment::ITimer> pastDueTimer_;
    const std::shared_ptr<DurationObservable> playoutDelayObservable_;
    const std::shared_ptr<DurationObservable> orderingBufferHoldDurationObservable_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    mutable std::mutex sinkMutex_;
    boost::optional<pipeline::SharedPayloadSinkHandler> mostRecentSinkHandler_;
    // Written on the pipeline thread; the mutex lets printing from other threads read a whole record.
    mutable std::mutex predictionMutex_;
    NextPacketLossInfo nextPacketLossInfo_;
    // Steady clock, microseconds: when the timer must fire (0: never), and what it was last armed for
    // (0: not armed).
    std::atomic<int64_t> pastDueAt_{0};
    std::atomic<int64_t> pastDueArmedFor_{0};
    std::atomic<bool> isPlcTriggerEnabled_{true};
    std::atomic<bool> isPlcAllowed_{false};
    std::unique_ptr<disposable::IDisposable> playoutDelaySubscription_;
    std::unique_ptr<disposable::IDisposable> orderingBufferHoldDurationSubscription_;
    std::atomic<int64_t> playoutDelay_{0};
    std::atomic<int64_t> orderingBufferHoldDuration_{0};
    std::atomic<int64_t> nextPayloadDueMarginMilliseconds_{0};
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
