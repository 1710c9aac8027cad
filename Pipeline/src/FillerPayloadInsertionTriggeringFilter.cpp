#include "Pipeline/FillerPayloadInsertionTriggeringFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"

#include <ctime>

namespace tavrin {
namespace pipeline {

namespace {

// A time stamp that is not set stays unset; others move by the step, clamped at the limits (the
// largest is the unset value).
int64_t Advance(int64_t timeStamp, int64_t step) {
    if (timeStamp == Payload::kTimeStampNotSet.count()) {
        return timeStamp;
    }
    return math::SaturatingAdd(timeStamp, step);
}

}  // namespace

std::shared_ptr<FillerPayloadInsertionTriggeringFilter>
FillerPayloadInsertionTriggeringFilter::CreateFillerPayloadInsertionTriggeringFilter(
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const PayloadFactory>& payloadFactory,
    const std::shared_ptr<const ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& triggeringTimeout) {
    std::shared_ptr<FillerPayloadInsertionTriggeringFilter> filter(
        new FillerPayloadInsertionTriggeringFilter(timerFactory, timeProvider, eventHandlerFactory, payloadFactory,
                                                   controlPacketFactory, logger, triggeringTimeout));
    filter->Initialize();
    return filter;
}

FillerPayloadInsertionTriggeringFilter::FillerPayloadInsertionTriggeringFilter(
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const PayloadFactory>& payloadFactory,
    const std::shared_ptr<const ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::chrono::milliseconds& triggeringTimeout)
    : requeueRequestEvent_(eventHandlerFactory->CreateEventHandler<RequeueRequestEvent>()),
      timer_(timerFactory->CreateTimer(triggeringTimeout, triggeringTimeout, "")),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      logger_(logger),
      triggeringTimeout_(triggeringTimeout) {}

FillerPayloadInsertionTriggeringFilter::~FillerPayloadInsertionTriggeringFilter() {
    timer_->Stop();
}

void FillerPayloadInsertionTriggeringFilter::Initialize() {
    lastMediaTime_.store(timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count());
    std::weak_ptr<FillerPayloadInsertionTriggeringFilter> weakSelf =
        std::static_pointer_cast<FillerPayloadInsertionTriggeringFilter>(shared_from_this());
    timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (auto self = weakSelf.lock()) {
            self->OnTimeout();
        }
    });
}

void FillerPayloadInsertionTriggeringFilter::LockSinkHandler() const {
    bool first = true;
    while (sinkHandlerLock_.exchange(true, std::memory_order_acquire)) {
        if (!first) {
            const timespec pause{0, 1000};
            nanosleep(&pause, nullptr);
        }
        first = false;
    }
}

void FillerPayloadInsertionTriggeringFilter::UnlockSinkHandler() const {
    sinkHandlerLock_.store(false, std::memory_order_release);
}

void FillerPayloadInsertionTriggeringFilter::ApplyFilter(SharedPayloadFlow payload,
                                                         const SharedPayloadSinkHandler& sink) {
    LockSinkHandler();
    mostRecentSinkHandler_ = sink;
    UnlockSinkHandler();

    if (payload->GetMediaType() == MediaType::kControl) {
        switch (payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType()) {
            case control::ControlPayloadType::kFillerPayloadInsertionTrigger:
                EmitFiller(sink);
                return;
            case control::ControlPayloadType::kFillerPayloadInsertionStart:
                timer_->Start();
                return;
            default:
                sink(payload);
                return;
        }
    }

    if (payload->GetSequenceNumber() < nextSequenceNumber_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << "[" << *this << "]: Received potentially past due payload [" << *payload
            << "] for which we have already generated a filling trigger";
        return;
    }
    lastMediaTime_.store(timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count());
    if (payload->GetTimeStampRepresentation() != fillingTimeStampRepresentation_) {
        TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Filling TimeStampRepresentation was changed from ["
                                   << fillingTimeStampRepresentation_ << "] to ["
                                   << payload->GetTimeStampRepresentation() << "]";
        fillingTimeStampRepresentation_ = payload->GetTimeStampRepresentation();
    }
    const int64_t step = std::chrono::microseconds(triggeringTimeout_).count();
    nextTimeStamp_ = Advance(payload->GetTimeStamp().count(), step);
    nextLocalTimeStamp_ = Advance(payload->GetLocalTimeStamp().count(), step);
    nextSegmentStartTimeStamp_ = Advance(payload->GetSegmentStartTimeStamp().count(), step);
    nextSequenceNumber_ = payload->GetSequenceNumber() + 1;
    sink(payload);
}

void FillerPayloadInsertionTriggeringFilter::EmitFiller(const SharedPayloadSinkHandler& sink) {
    const auto step = std::chrono::microseconds(triggeringTimeout_);
    auto builder = payloadFactory_->CreatePayloadBuilder();
    auto filler = builder->WithMediaType(MediaType::kControl)
                      .WithMediaProtocol(MediaProtocol::kTavrin)
                      .WithSequenceNumber(nextSequenceNumber_)
                      .WithLocalTimeStamp(std::chrono::microseconds(nextLocalTimeStamp_))
                      .WithSegmentStartTimeStamp(std::chrono::microseconds(nextSegmentStartTimeStamp_))
                      .WithTimeStamp(std::chrono::microseconds(nextTimeStamp_))
                      .WithTimeStampRepresentation(fillingTimeStampRepresentation_)
                      .WithDuration(std::chrono::microseconds(0))
                      .WithRtpTimeStamp(4294967295u)
                      .WithMarker(static_cast<MediaMarker>(0))
                      .WithExtendedMarker(static_cast<ExtendedMediaMarker>(0))
                      .WithPayloadIdentifier(PayloadIdentifier())
                      .WithTraceFlag(false)
                      .WithFragMarker(0)
                      .WithPayloadInfo(PayloadInfo(
                          control::ControlPayloadInfo(control::ControlPayloadType::kFillerPayloadInsertionTrigger,
                                                      control::ControlPayloadInfo::Duration(step))))
                      .BuildPayloadWithMoving();
    nextTimeStamp_ = Advance(nextTimeStamp_, step.count());
    nextLocalTimeStamp_ = Advance(nextLocalTimeStamp_, step.count());
    nextSegmentStartTimeStamp_ = Advance(nextSegmentStartTimeStamp_, step.count());
    ++nextSequenceNumber_;
    sink(filler);
}

void FillerPayloadInsertionTriggeringFilter::OnTimeout() {
    LockSinkHandler();
    const std::optional<SharedPayloadSinkHandler> sink = mostRecentSinkHandler_;
    UnlockSinkHandler();
    // Reported rather than thrown: an exception must not reach the timer's thread.
    if (!sink) {
        TAVRIN_LOG(logger_, Error) << "Programming error: mostRecentSinkHandler_ should never be none here";
        return;
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    const int64_t due = lastMediaTime_.load() + std::chrono::microseconds(triggeringTimeout_).count();
    const int64_t remaining = due - now;
    // Due at the very time too: re-arming for 0 us would only spin the timer until the clock moves.
    if (due <= now) {
        const auto trigger = controlPacketFactory_->CreatePacket(
            control::ControlPayloadInfo(control::ControlPayloadType::kFillerPayloadInsertionTrigger),
            PayloadIdentifier(0));
        requeueRequestEvent_->Trigger(trigger, *sink);
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
        << "[" << *this << "]: Next payload due timer will expire in [" << remaining << "us]";
    timer_->SetInitialTimeout(std::chrono::microseconds(remaining));
    timer_->Restart();
}

std::unique_ptr<disposable::IDisposable> FillerPayloadInsertionTriggeringFilter::RegisterOnRequeueRequestHandler(
    const RequeueRequestDelegate& delegate) {
    return requeueRequestEvent_->AddListener(delegate, "");
}

void FillerPayloadInsertionTriggeringFilter::Print(std::ostream* stream) const {
    *stream << "FillerPayloadInsertionTriggeringFilter[triggeringTimeout_=[" << triggeringTimeout_.count() << "ms]]";
}

}  // namespace pipeline
}  // namespace tavrin
