#include "StallDetectingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <algorithm>
#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::milliseconds kStateLogInterval{500};

bool IsVideoProtocol(pipeline::MediaProtocol protocol) {
    const auto value = static_cast<uint16_t>(protocol);
    return (value >= 513 && value <= 766) || (value >= 2049 && value <= 2302);
}

}  // namespace

std::shared_ptr<StallDetectingFilter> StallDetectingFilter::CreateStallDetectingFilter(
    const std::chrono::milliseconds& stallDetectionMargin, const std::chrono::milliseconds& almostLateMargin,
    const RenderPipelineDecodeMode& decodeMode, boost::optional<std::chrono::milliseconds> likelyToStallMargin,
    const std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy>& payloadDurationDetectionStrategy,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto filter = std::make_shared<StallDetectingFilter>(
        stallDetectionMargin, almostLateMargin, decodeMode, likelyToStallMargin, payloadDurationDetectionStrategy,
        timerFactory, timeProvider, payloadFactory, observableFactory, logger);
    filter->Initialize();
    return filter;
}

StallDetectingFilter::StallDetectingFilter(
    const std::chrono::milliseconds& stallDetectionMargin, const std::chrono::milliseconds& almostLateMargin,
    const RenderPipelineDecodeMode& decodeMode, boost::optional<std::chrono::milliseconds> likelyToStallMargin,
    const std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy>& payloadDurationDetectionStrategy,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : stallDetectionMargin_(stallDetectionMargin),
      almostLateMargin_(almostLateMargin),
      decodeMode_(decodeMode),
      likelyToStallMargin_(likelyToStallMargin),
      payloadDurationDetectionStrategy_(payloadDurationDetectionStrategy),
      stallTimer_(timerFactory->CreateTimer(std::chrono::microseconds(0), "")),
      likelyToStallTimer_(timerFactory->CreateTimer(std::chrono::microseconds(0), "")),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      logger_(logger->Clone()),
      stateSubject_(observableFactory->CreateBehaviorSubject<State, std::exception>()) {
    TAVRIN_CHECK(!likelyToStallMargin_ || likelyToStallMargin_->count() >= 0,
                 "likelyToStallMargin [" << likelyToStallMargin_->count() << "ms] must not be smaller than zero.");
    TAVRIN_LOG(logger_, Debug) << *this << " Instantiated";
}

StallDetectingFilter::~StallDetectingFilter() {
    stallTimer_->Stop();
    likelyToStallTimer_->Stop();
}

void StallDetectingFilter::Initialize() {
    const std::weak_ptr<StallDetectingFilter> weak = std::static_pointer_cast<StallDetectingFilter>(shared_from_this());
    // A failure inside a handler stays here: it must not end the timer's I/O thread.
    stallTimer_->RegisterTimeoutHandler([weak](const std::shared_ptr<environment::ITimer>&) {
        if (const auto filter = weak.lock()) {
            try {
                if (!filter->TakeExpiry(&filter->stallDeadline_, filter->stallTimer_.get())) {
                    return;
                }
                filter->OnStallTimeout();
            } catch (const std::exception& error) {
                TAVRIN_LOG(filter->logger_, Error) << *filter << ": Stall timer handler failed: " << error.what();
            }
        }
    });
    likelyToStallTimer_->RegisterTimeoutHandler([weak](const std::shared_ptr<environment::ITimer>&) {
        if (const auto filter = weak.lock()) {
            try {
                if (!filter->TakeExpiry(&filter->likelyToStallDeadline_, filter->likelyToStallTimer_.get())) {
                    return;
                }
                filter->OnLikelyToStallTimeout();
            } catch (const std::exception& error) {
                TAVRIN_LOG(filter->logger_, Error)
                    << *filter << ": Likely-to-stall timer handler failed: " << error.what();
            }
        }
    });
}

void StallDetectingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                       const pipeline::SharedPayloadSinkHandler& sink) {
    Observe(payload);
    sink(payload);
}

void StallDetectingFilter::Observe(const std::shared_ptr<pipeline::Payload>& shared) {
    const pipeline::Payload& payload = *shared;
    const auto mediaType = payload.GetMediaType();
    if (mediaType != pipeline::MediaType::kAudio && mediaType != pipeline::MediaType::kVideo) {
        return;
    }
    const int64_t now = Now();
    payloadDurationDetectionStrategy_->UpdateDuration(shared);
    switch (decodeMode_) {
        case RenderPipelineDecodeMode::kNormal:
            break;
        case RenderPipelineDecodeMode::kNoDefragmentizationNoDecode:
            if (IsVideoProtocol(payload.GetMediaProtocol()) &&
                payload.GetMarker() != pipeline::MediaMarker::kLastPacketInFrame) {
                return;
            }
            break;
        default:
            TAVRIN_FAIL("Unhandled decode mode [" << decodeMode_ << "]");
    }
    if (payload.GetTimeStampRepresentation() != pipeline::TimeStampRepresentation::kPresentation) {
        return;
    }
    lastPayloadIdentifier_.store(payload.GetPayloadIdentifier().GetValue());
    lastMediaType_.store(mediaType);
    lastMediaProtocol_.store(payload.GetMediaProtocol());
    lastTimeStamp_.store(payload.GetTimeStamp().count());

    const int64_t offset = presentationTimeOffset_.load();
    const int64_t expected = payload.GetTimeStamp().count() + offset;
    const int64_t slack = expected - now;
    MediaStreamStallState state = MediaStreamStallState::kNotStalled;
    if (slack >= almostLateMargin_.count() * 1000) {
        state = MediaStreamStallState::kNotStalled;
    } else if (slack < 0) {
        state = MediaStreamStallState::kLateNotStalled;
    } else if (offset > 0) {
        state = MediaStreamStallState::kAlmostLateNotStalled;
    }
    const auto old = streamStallState_.exchange(state);
    if (old != state) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kStateLogInterval)
            << *this << ": Stall state change detected from [" << old << "] to [" << state << "] at [@" << now << "us]";
        Publish(state, now);
    }

    // Both timers are cancelled and at most one is armed again; a cancelled timer that still fires
    // finds nothing due.
    likelyToStallDeadline_.due.store(0);
    stallDeadline_.due.store(0);
    const auto& duration = payloadDurationDetectionStrategy_->TryGetCurrentlyDetectedPayloadDuration();
    if (!duration) {
        return;
    }
    const int64_t end = expected + duration->count();
    if (!likelyToStallMargin_ || end <= now) {
        ArmAt(&stallDeadline_, stallTimer_.get(),
              now + duration->count() + std::max<int64_t>(0, slack) + stallDetectionMargin_.count() * 1000, now);
    } else {
        ArmAt(&likelyToStallDeadline_, likelyToStallTimer_.get(),
              now + std::max<int64_t>(0, end - likelyToStallMargin_->count() * 1000 - now), now);
    }
}

// The deadline is written before the armed moment is read, and the expiry clears the armed moment
// before it reads the deadline: either the expiry sees the new deadline or this call sees the timer
// unarmed and arms it.
void StallDetectingFilter::ArmAt(Deadline* deadline, environment::ITimer* timer, int64_t due, int64_t now) {
    // 0 means none; a steady clock at 0 is not met in practice.
    due = std::max<int64_t>(due, 1);
    deadline->due.store(due);
    ArmFor(deadline, timer, due, now);
}

void StallDetectingFilter::ArmFor(Deadline* deadline, environment::ITimer* timer, int64_t due, int64_t now) {
    const int64_t armed = deadline->armed.load();
    if (armed != 0 && armed <= due) {
        return;
    }
    deadline->armed.store(due);
    timer->SetInitialTimeout(std::chrono::microseconds(std::max<int64_t>(0, due - now)));
    timer->Restart();
}

bool StallDetectingFilter::TakeExpiry(Deadline* deadline, environment::ITimer* timer) {
    deadline->armed.store(0);
    int64_t due = deadline->due.load();
    if (due == 0) {
        return false;
    }
    const int64_t now = Now();
    if (due > now) {
        // Not ArmAt: the deadline stays as it is, a payload may have moved it since it was read.
        ArmFor(deadline, timer, due, now);
        return false;
    }
    // A payload that moved the deadline meanwhile has armed the timer for it.
    return deadline->due.compare_exchange_strong(due, 0);
}

void StallDetectingFilter::OnLikelyToStallTimeout() {
    const int64_t now = Now();
    const auto duration = payloadDurationDetectionStrategy_->TryGetCurrentlyDetectedPayloadDuration();
    TAVRIN_CHECK(duration.has_value(),
                 *this << ": Programming error: We should never get here without a known detected payload duration");
    streamStallState_.store(MediaStreamStallState::kLikelyToStall);
    TAVRIN_LOG_THROTTLED(logger_, Debug, kStateLogInterval)
        << *this << ": Likely to stall detected at [@" << now << "us]";
    Publish(MediaStreamStallState::kLikelyToStall, now);
    const int64_t timeout = duration->count() - now + lastTimeStamp_.load() + stallDetectionMargin_.count() * 1000;
    ArmAt(&stallDeadline_, stallTimer_.get(), now + (timeout < 1 ? 0 : timeout), now);
}

void StallDetectingFilter::OnStallTimeout() {
    if (streamStallState_.exchange(MediaStreamStallState::kStalled) == MediaStreamStallState::kStalled) {
        return;
    }
    const int64_t stalledAt = Now() - stallDetectionMargin_.count() * 1000;
    TAVRIN_LOG_THROTTLED(logger_, Debug, kStateLogInterval) << *this << ": Stall detected at [@" << stalledAt << "us]";
    Publish(MediaStreamStallState::kStalled, stalledAt);
}

void StallDetectingFilter::Publish(MediaStreamStallState state, int64_t timeStamp) {
    stateSubject_->OnNext(State{state, pipeline::PayloadIdentifier(lastPayloadIdentifier_.load()),
                                lastMediaType_.load(), lastMediaProtocol_.load(), timeStamp});
}

int64_t StallDetectingFilter::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
}

void StallDetectingFilter::Print(std::ostream* stream) const {
    *stream << "StallDetectingFilter[this=" << static_cast<const void*>(this)
            << ". stallDetectionMargin=" << stallDetectionMargin_.count() << "ms, likelyToStallMargin=";
    if (likelyToStallMargin_) {
        *stream << likelyToStallMargin_->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << ", decodeMode=" << decodeMode_ << ", streamStallState=" << streamStallState_.load()
            << ", presentationTimeOffset=" << presentationTimeOffset_.load() << "us]";
}

}  // namespace media
}  // namespace tavrin
