#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/MediaStreamStallState.h"
#include "Media/RenderPipelineDecodeMode.h"
#include "Pipeline/IPayloadDurationDetectionStrategy.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {

// Classifies the presented payloads of a render pipeline as on time, almost late or late, and
// predicts from their durations when presentation runs dry: a timer declares the stream likely to
// stall a margin before the predicted end, another declares it stalled a margin after it. Every
// change is published; payloads pass unchanged. The timers fire on the timer factory's I/O thread,
// concurrently with ApplyFilter, so the shared fields are atomics.
class StallDetectingFilter final : public pipeline::ISharedPayloadFilter {
public:
    struct State {
        MediaStreamStallState stallState;
        pipeline::PayloadIdentifier payloadIdentifier;
        pipeline::MediaType mediaType;
        pipeline::MediaProtocol mediaProtocol;
        // Steady clock, microseconds: when the state began.
        int64_t timeStamp;
    };
    using StateObservable = observable::IObservable<State, std::exception>;

    // The only way to make one; a negative likely-to-stall margin fails with TavrinException.
    static std::shared_ptr<StallDetectingFilter> CreateStallDetectingFilter(
        const std::chrono::milliseconds& stallDetectionMargin, const std::chrono::milliseconds& almostLateMargin,
        const RenderPipelineDecodeMode& decodeMode, boost::optional<std::chrono::milliseconds> likelyToStallMargin,
        const std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy>& payloadDurationDetectionStrategy,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    StallDetectingFilter(
        const std::chrono::milliseconds& stallDetectionMargin, const std::chrono::milliseconds& almostLateMargin,
        const RenderPipelineDecodeMode& decodeMode, boost::optional<std::chrono::milliseconds> likelyToStallMargin,
        const std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy>& payloadDurationDetectionStrategy,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~StallDetectingFilter() override;

    // Registers the timer handlers; needs the filter's own shared pointer.
    void Initialize();

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // Replays the latest published state to a new subscriber, then every later one.
    std::shared_ptr<StateObservable> GetObservableState() const { return stateSubject_; }

private:
    // The moment one timer must fire, moved by every payload. The timer stays armed for an earlier
    // moment and takes up the later one when it fires, on its own thread, so a payload that only moves
    // the moment forward posts nothing to that thread.
    struct Deadline {
        // Steady clock, microseconds; 0: none.
        std::atomic<int64_t> due{0};
        // What the timer was last armed for; 0: not armed.
        std::atomic<int64_t> armed{0};
    };

    void ArmAt(Deadline* deadline, environment::ITimer* timer, int64_t due, int64_t now);
    // Arms the timer for the moment unless it is armed for one no later.
    void ArmFor(Deadline* deadline, environment::ITimer* timer, int64_t due, int64_t now);
    // On the timer's thread: true when the deadline has come and is used up; otherwise the timer is
    // armed again for a later one, or nothing is due.
    bool TakeExpiry(Deadline* deadline, environment::ITimer* timer);
    void Observe(const std::shared_ptr<pipeline::Payload>& payload);
    void OnLikelyToStallTimeout();
    void OnStallTimeout();
    void Publish(MediaStreamStallState state, int64_t timeStamp);
    int64_t Now() const;

    const std::chrono::milliseconds stallDetectionMargin_;
    const std::chrono::milliseconds almostLateMargin_;
    const RenderPipelineDecodeMode decodeMode_;
    const boost::optional<std::chrono::milliseconds> likelyToStallMargin_;
    const std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy> payloadDurationDetectionStrategy_;
    const std::shared_ptr<environment::ITimer> stallTimer_;
    const std::shared_ptr<environment::ITimer> likelyToStallTimer_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<State, std::exception>> stateSubject_;

    std::atomic<MediaStreamStallState> streamStallState_{MediaStreamStallState::kStalled};
    std::atomic<uint64_t> lastPayloadIdentifier_{0};
    std::atomic<pipeline::MediaType> lastMediaType_{static_cast<pipeline::MediaType>(0)};
    std::atomic<pipeline::MediaProtocol> lastMediaProtocol_{static_cast<pipeline::MediaProtocol>(0)};
    std::atomic<int64_t> lastTimeStamp_{INT64_MIN};
    std::atomic<int64_t> presentationTimeOffset_{0};
    Deadline stallDeadline_;
    Deadline likelyToStallDeadline_;
};

}  // namespace media
}  // namespace tavrin
