/*
 * Predicts when the next audio packet is due and, if it has not come by a margin before that,
 * sends a packet loss concealment (PLC) trigger in its place. Audio advances the prediction and
 * sets a timer; an expiry raises a requeue request with a bare trigger packet and the latest sink.
 * When such a packet reaches ApplyFilter, it is replaced by a full trigger built from the
 * prediction, which then advances by one packet. Prediction and sink have a mutex each, and the
 * timer state is atomic, so that expiries and delay updates can come from other threads.
 */
#include "Media/Audio/AudioPacketLossCompensationTriggerFilter.h"

#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

using std::chrono::microseconds;

constexpr std::chrono::seconds kLogInterval{2};
// The largest 32-bit value, 2^32 - 1. It fills the RTP field of a trigger, as the prediction keeps
// no RTP time stamp.
constexpr uint64_t kTriggerRtpTimeStamp = 4294967295U;

std::ostream& PrintTimePoint(std::ostream& stream, const microseconds& timePoint) {
    return stream << "@" << timePoint.count() << "us";
}

// n samples at r Hz, rounded down; r is not 0.
microseconds FrameDuration(uint64_t samples, uint64_t rate) {
    // 960 samples at 48000 Hz give 20000us; 1024 samples at 44100 Hz give 23219us, with the
    // fraction cut off.
    return microseconds(
        static_cast<int64_t>(std::floor(static_cast<double>(samples) * 1000000.0 / static_cast<double>(rate))));
}

// A time stamp that is not set stays so.
microseconds Shifted(const microseconds& timeStamp, const microseconds& duration) {
    // Adding to the marker value would turn it into what looks like a real time stamp.
    return timeStamp == pipeline::Payload::kTimeStampNotSet ? timeStamp : timeStamp + duration;
}

// The media type is tested first, so that control information is requested only from a control
// payload.
bool IsPlcTrigger(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kPLCTrigger;
}

}  // namespace

void NextPacketLossInfo::Print(std::ostream* stream) const {
    *stream << "NextPacketLossInfo[dueTime=";
    PrintTimePoint(*stream, dueTime) << ", approxLocal=";
    PrintTimePoint(*stream, approxLocal) << ", approxSegmentStart=";
    PrintTimePoint(*stream, approxSegmentStart)
        << ", lostSamples=" << lostSamples << ", sampleRate=" << sampleRate << "Hz"
        << ", lostPacketSequenceNumber=" << lostPacketSequenceNumber << ", identifier=" << identifier.GetValue() << "]";
}

// Initialize needs shared_from_this, which works once a shared_ptr owns the object, so it cannot
// be part of the constructor. A filter constructed directly has neither subscriptions nor a
// timeout handler until Initialize is called.
std::shared_ptr<AudioPacketLossCompensationTriggerFilter>
AudioPacketLossCompensationTriggerFilter::CreateAudioPacketLossCompensationTriggerFilter(
    const std::shared_ptr<DurationObservable>& playoutDelay,
    const std::shared_ptr<DurationObservable>& orderingBufferHoldDuration,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto filter = std::make_shared<AudioPacketLossCompensationTriggerFilter>(
        playoutDelay, orderingBufferHoldDuration, timerFactory, timeProvider, eventHandlerFactory, payloadFactory,
        controlPacketFactory, logger);
    filter->Initialize();
    return filter;
}

AudioPacketLossCompensationTriggerFilter::AudioPacketLossCompensationTriggerFilter(
    const std::shared_ptr<DurationObservable>& playoutDelay,
    const std::shared_ptr<DurationObservable>& orderingBufferHoldDuration,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : requeueRequestEventHandler_(eventHandlerFactory->CreateEventHandler<RequeueEvent>()),
      pastDueTimer_(timerFactory->CreateTimer(microseconds(0), "")),
      playoutDelayObservable_(playoutDelay),
      orderingBufferHoldDurationObservable_(orderingBufferHoldDuration),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      eventHandlerFactory_(eventHandlerFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      logger_(logger) {
    // Printing the filter reads the margin and the prediction, so this has to wait until the
    // members are constructed.
    TAVRIN_LOG(logger_, Debug) << *this << " Instantiated";
}

// Stops the sources of callbacks first and then lets go of the sink. The callbacks hold weak
// references, so one that arrives from now on cannot lock the filter and does nothing.
AudioPacketLossCompensationTriggerFilter::~AudioPacketLossCompensationTriggerFilter() {
    pastDueTimer_->Stop();
    orderingBufferHoldDurationSubscription_.reset();
    playoutDelaySubscription_.reset();
    std::lock_guard<std::mutex> lock(sinkMutex_);
    mostRecentSinkHandler_ = boost::none;
}

// The filter owns the timer and the subscriptions, so strong references in their callbacks could
// form a cycle that keeps it alive. Each callback locks its weak reference and so holds the filter
// just for the length of the call.
void AudioPacketLossCompensationTriggerFilter::Initialize() {
    const std::weak_ptr<AudioPacketLossCompensationTriggerFilter> self =
        std::static_pointer_cast<AudioPacketLossCompensationTriggerFilter>(shared_from_this());
    playoutDelaySubscription_ = playoutDelayObservable_->Subscribe(
        observable::Subscriber<microseconds, std::exception>([self](const microseconds& value) {
            if (const auto filter = self.lock()) {
                filter->OnPlayoutDelayUpdated(value);
            }
        }));
    orderingBufferHoldDurationSubscription_ = orderingBufferHoldDurationObservable_->Subscribe(
        observable::Subscriber<microseconds, std::exception>([self](const microseconds& value) {
            if (const auto filter = self.lock()) {
                filter->OnOrderingBufferHoldDurationUpdated(value);
            }
        }));
    pastDueTimer_->RegisterTimeoutHandler([self](const std::shared_ptr<environment::ITimer>&) {
        if (const auto filter = self.lock()) {
            // An expiry does not by itself mean a lost packet: the moment may have been moved
            // later or cancelled since the timer was armed.
            if (filter->TakePastDueExpiry()) {
                filter->OnPastDueTimerExpired();
            }
        }
    });
}

// Returns a copy made under the lock, so its fields belong together. The mutex is not recursive,
// so the caller must not hold predictionMutex_.
NextPacketLossInfo AudioPacketLossCompensationTriggerFilter::Prediction() const {
    std::lock_guard<std::mutex> lock(predictionMutex_);
    return nextPacketLossInfo_;
}

// Due times are compared with this value, so the presentation time stamps of payloads must be on
// the steady clock as well.
microseconds AudioPacketLossCompensationTriggerFilter::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
}

// Takes predictionMutex_ through Prediction. Logging *this while holding that mutex would
// deadlock, which is why the locked blocks in this class contain no log statements.
void AudioPacketLossCompensationTriggerFilter::Print(std::ostream* stream) const {
    *stream << "AudioPacketLossCompensationTriggerFilter[NextPayloadDueMargin="
            << nextPayloadDueMarginMilliseconds_.load(std::memory_order_acquire) << "ms"
            << ", NextPacketLossInfo=" << Prediction() << "]";
}

std::unique_ptr<disposable::IDisposable> AudioPacketLossCompensationTriggerFilter::RegisterOnRequeueRequestHandler(
    const RequeueRequestDelegate& delegate) {
    return requeueRequestEventHandler_->AddListener(delegate, "");
}

// The two delays arrive independently, so each update stores its own value and works out the
// margin again from the pair.
void AudioPacketLossCompensationTriggerFilter::OnPlayoutDelayUpdated(const microseconds& playoutDelay) {
    playoutDelay_.store(playoutDelay.count(), std::memory_order_release);
    UpdateNextPayloadDueMargin();
}

void AudioPacketLossCompensationTriggerFilter::OnOrderingBufferHoldDurationUpdated(const microseconds& holdDuration) {
    orderingBufferHoldDuration_.store(holdDuration.count(), std::memory_order_release);
    UpdateNextPayloadDueMargin();
}

// The margin is what the playout delay leaves after the hold duration of the ordering buffer and
// kReservedDelay. PLC is off during the calculation and stays off on both early returns, which
// leave the former margin value in place.
void AudioPacketLossCompensationTriggerFilter::UpdateNextPayloadDueMargin() {
    isPlcAllowed_.store(false, std::memory_order_release);
    const int64_t playoutDelay = playoutDelay_.load(std::memory_order_acquire);
    const int64_t holdDuration = orderingBufferHoldDuration_.load(std::memory_order_acquire);
    const int64_t available = playoutDelay - holdDuration;
    if (available <= kReservedDelay.count()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << *this << ": Current playout delay [" << playoutDelay << "us"
            << "] and reodering buffer hold duration [" << holdDuration << "us"
            << "] does not allow PLC because there is not enough time";
        return;
    }
    const int64_t margin = available - kReservedDelay.count();
    if (margin < kMinimumMargin.count()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << *this << ": Current playout delay [" << playoutDelay << "us"
            << "] and reodering buffer hold duration [" << holdDuration << "us"
            << "] does not allow PLC because resulting margin [" << margin << "us"
            << "] is too small";
        return;
    }
    // Caps the margin and cuts it to whole milliseconds: 12345us, if under the cap, is stored as
    // 12 and read back as 12000us.
    nextPayloadDueMarginMilliseconds_.store(std::min(margin, kMaximumMargin.count()) / 1000, std::memory_order_release);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << *this << ": Current playout delay [" << playoutDelay << "us"
        << "] and reodering buffer hold duration [" << holdDuration << "us"
        << "] does allow PLC";
    // Stored last with release order, so a thread that reads true with acquire order also sees the
    // margin stored above.
    isPlcAllowed_.store(true, std::memory_order_release);
}

void AudioPacketLossCompensationTriggerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                           const pipeline::SharedPayloadSinkHandler& sink) {
    {
        // The sink is stored before the payload is handled, because handling may arm the timer and
        // its expiry needs a sink. The lock ends before a sink is called.
        std::lock_guard<std::mutex> lock(sinkMutex_);
        mostRecentSinkHandler_ = sink;
    }
    if (payload->GetMediaType() == pipeline::MediaType::kAudio) {
        HandleAudio(payload, sink);
    } else if (IsPlcTrigger(*payload)) {
        HandleTrigger(payload, sink);
    } else {
        sink(payload);
    }
}

void AudioPacketLossCompensationTriggerFilter::HandleAudio(const std::shared_ptr<pipeline::Payload>& payload,
                                                           const pipeline::SharedPayloadSinkHandler& sink) {
    // Without enough time for PLC, audio passes straight through: no prediction is made and late
    // packets are not held back.
    if (!isPlcAllowed_.load(std::memory_order_acquire)) {
        sink(payload);
        return;
    }
    // The prediction builds on presentation times, so a payload with another kind of time stamp is
    // dropped, not forwarded.
    if (payload->GetTimeStampRepresentation() != pipeline::TimeStampRepresentation::kPresentation) {
        TAVRIN_DEBUG_ASSERT(false, *this << ": Received audio payload which does not have a presentation timestamp, "
                                            "will drop: "
                                         << *payload);
        return;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The predicted number or a higher one advances the prediction, so a gap is jumped over: with
    // 11 predicted, 13 may arrive and 14 is predicted next. A lower number, such as 10 arriving
    // again, has already been covered by audio or a trigger and is not forwarded.
    if (sequenceNumber >= Prediction().lostPacketSequenceNumber) {
        if (!isPlcTriggerEnabled_.exchange(true)) {
            TAVRIN_LOG(logger_, Info) << *this << ": Re-enabled PLC trigger timer.";
        }
        const auto& info = payload->GetPayloadInfo().GetAudioInfo();
        if (info.sampleRate == 0) {
            // No frame duration to predict the next payload by.
            TAVRIN_DEBUG_ASSERT(false, *this << ": Received audio payload without a sample rate: " << *payload);
            sink(payload);
            return;
        }
        const auto duration = FrameDuration(info.samples, info.sampleRate);
        {
            // The next packet is taken to be as long as this one: number 10 at 500000us with 960
            // samples at 48000 Hz predicts number 11 at 520000us. The fields change under one
            // lock, so that Prediction cannot return a mixture.
            std::lock_guard<std::mutex> lock(predictionMutex_);
            nextPacketLossInfo_.dueTime = Shifted(payload->GetTimeStamp(), duration);
            nextPacketLossInfo_.approxLocal = Shifted(payload->GetLocalTimeStamp(), duration);
            nextPacketLossInfo_.approxSegmentStart = Shifted(payload->GetSegmentStartTimeStamp(), duration);
            nextPacketLossInfo_.lostSamples = info.samples;
            nextPacketLossInfo_.sampleRate = info.sampleRate;
            nextPacketLossInfo_.lostPacketSequenceNumber = sequenceNumber + 1;
            nextPacketLossInfo_.identifier = payload->GetPayloadIdentifier();
        }
        // The timer is set before the sink runs, so time spent downstream does not delay it.
        SchedulePastDueTimerIfDueTimeIsInFuture(payload);
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
        << *this << ": Received potentially past due payload [" << *payload
        << "] for which we have already generated a PLC trigger";
    const auto margin = microseconds(nextPayloadDueMarginMilliseconds_.load(std::memory_order_acquire) * 1000);
    // exchange(false) runs first and disables the trigger whatever the time test says; expiries
    // are then ignored until a payload with the predicted number or a higher one enables it again.
    // If this packet was still more than the margin ahead of its time, the pending moment is
    // cleared too.
    if (isPlcTriggerEnabled_.exchange(false) && payload->GetTimeStamp() > Now() + margin) {
        pastDueAt_.store(0);
        TAVRIN_LOG(logger_, Info) << *this << ": Payload [" << *payload << "] was on time, stopped PLC trigger timer.";
    }
}

// The incoming payload is just a signal. What goes to the sink is a new trigger built from the
// prediction as it stands now, which may have advanced since the timer expired.
void AudioPacketLossCompensationTriggerFilter::HandleTrigger(const std::shared_ptr<pipeline::Payload>& payload,
                                                             const pipeline::SharedPayloadSinkHandler& sink) {
    const NextPacketLossInfo prediction = Prediction();
    // Concealment for a moment already past would come too late. Returning here also leaves the
    // timer unset, so the series of triggers ends until audio sets it again.
    if (prediction.dueTime < Now()) {
        std::ostringstream due;
        PrintTimePoint(due, prediction.dueTime);
        TAVRIN_LOG(logger_, Info) << *this << ": Packet past due timer has expired, but the lost packet with SN ["
                                  << prediction.lostPacketSequenceNumber << "] was due at [" << due.str()
                                  << "], which has already passed. Will not trigger PLC";
        return;
    }
    pipeline::PayloadBuilder builder;
    // The trigger takes the number, times and identifier predicted for the missing packet and so
    // stands in its place in the stream. lostSamples says how much audio is to be concealed.
    const auto trigger = builder.WithMediaType(pipeline::MediaType::kControl)
                             .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
                             .WithSequenceNumber(prediction.lostPacketSequenceNumber)
                             .WithLocalTimeStamp(prediction.approxLocal)
                             .WithSegmentStartTimeStamp(prediction.approxSegmentStart)
                             .WithTimeStamp(prediction.dueTime)
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                             .WithDuration(microseconds(0))
                             .WithRtpTimeStamp(kTriggerRtpTimeStamp)
                             .WithMarker(pipeline::MediaMarker::kNone)
                             .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone)
                             .WithPayloadIdentifier(prediction.identifier)
                             .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                                 pipeline::control::ControlPayloadType::kPLCTrigger, prediction.lostSamples)))
                             .BuildPayloadWithMoving();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval) << *this << ": Triggering PLC: " << *trigger;
    // HandleAudio returns on a sample rate of 0 before storing it, which keeps the division in
    // FrameDuration valid.
    const auto duration = FrameDuration(prediction.lostSamples, prediction.sampleRate);
    {
        // Advances by one packet of the same length, so a run of losses gives one trigger after
        // another: after number 11 at 520000us comes number 12 at 540000us. Sample count, rate and
        // identifier stay as the last audio packet set them.
        std::lock_guard<std::mutex> lock(predictionMutex_);
        nextPacketLossInfo_.dueTime = Shifted(trigger->GetTimeStamp(), duration);
        nextPacketLossInfo_.approxLocal = Shifted(trigger->GetLocalTimeStamp(), duration);
        nextPacketLossInfo_.approxSegmentStart = Shifted(trigger->GetSegmentStartTimeStamp(), duration);
        nextPacketLossInfo_.lostPacketSequenceNumber = trigger->GetSequenceNumber() + 1;
    }
    SchedulePastDueTimerIfDueTimeIsInFuture(payload);
    sink(trigger);
}

void AudioPacketLossCompensationTriggerFilter::SchedulePastDueTimerIfDueTimeIsInFuture(
    const std::shared_ptr<pipeline::Payload>& payload) {
    const auto margin = microseconds(nextPayloadDueMarginMilliseconds_.load(std::memory_order_acquire) * 1000);
    // With the next packet due at 520000us and a margin of 15 ms, the timer should fire at
    // 505000us. The margin is the time left for the request to come back and the trigger to be
    // handled.
    const auto fireAt = Prediction().dueTime - margin;
    const auto now = Now();
    const auto delay = fireAt - now;
    if (delay > microseconds(0)) {
        // pastDueAt_ is the moment wanted and pastDueArmedFor_ the one the timer runs for; 0 means
        // none in both. Their loads and stores keep the default sequentially consistent order on
        // purpose: with release and acquire alone, a payload and an expiry could each miss the
        // other's write, and the timer would stay unarmed.
        pastDueAt_.store(fireAt.count());
        ArmPastDueTimerFor(fireAt.count(), now.count());
        return;
    }
    // A timer still armed finds nothing due.
    pastDueAt_.store(0);
    std::ostringstream at;
    PrintTimePoint(at, fireAt);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << *this << ": Received late payload [" << *payload << "], due time for next payload [" << at.str()
        << "] has passed already";
}

// The moment is written before the armed one is read, and an expiry clears the armed moment before it
// reads the moment: either the expiry sees the new moment or the payload sees the timer unarmed.
void AudioPacketLossCompensationTriggerFilter::ArmPastDueTimerFor(int64_t fireAt, int64_t now) {
    const int64_t armed = pastDueArmedFor_.load();
    // A timer that fires early enough is left running, which saves a restart for each packet. If
    // it is armed for 505000us and 525000us is wanted, it fires at 505000us and TakePastDueExpiry
    // arms it for the remaining 20000us.
    if (armed != 0 && armed <= fireAt) {
        return;
    }
    pastDueArmedFor_.store(fireAt);
    pastDueTimer_->SetInitialTimeout(microseconds(std::max<int64_t>(0, fireAt - now)));
    pastDueTimer_->Restart();
}

// Returns true if the wanted moment has come and this call was the one to clear it, so a single
// moment cannot yield two requests.
bool AudioPacketLossCompensationTriggerFilter::TakePastDueExpiry() {
    pastDueArmedFor_.store(0);
    int64_t fireAt = pastDueAt_.load();
    if (fireAt == 0) {
        return false;
    }
    const int64_t now = Now().count();
    if (fireAt > now) {
        ArmPastDueTimerFor(fireAt, now);
        return false;
    }
    // A payload that moved the moment meanwhile has armed the timer for it.
    return pastDueAt_.compare_exchange_strong(fireAt, 0);
}

void AudioPacketLossCompensationTriggerFilter::OnPastDueTimerExpired() {
    // The moment was cleared when the expiry was taken, so after this return nothing is pending
    // until a payload sets a new one.
    if (!isPlcTriggerEnabled_.load(std::memory_order_acquire)) {
        TAVRIN_LOG(logger_, Debug) << *this << ": Ignoring timer expired because PLC trigger is disabled";
        return;
    }
    boost::optional<pipeline::SharedPayloadSinkHandler> sink;
    {
        // Copies the sink and frees the mutex before Trigger runs, because a listener that called
        // ApplyFilter directly would need sinkMutex_ again.
        std::lock_guard<std::mutex> lock(sinkMutex_);
        sink = mostRecentSinkHandler_;
    }
    // Holds because the timer is armed from within ApplyFilter, after the sink is stored, and the
    // destructor cannot clear it while the timer callback keeps the filter locked.
    TAVRIN_CHECK(sink.is_initialized(), "Programming error: mostRecentSinkHandler_ should never be none here");
    // The request carries little more than its type. HandleTrigger supplies number, times and
    // identifier later, so identifier 0 does not reach the sink.
    const auto request = controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kPLCTrigger),
        pipeline::PayloadIdentifier(0));
    requeueRequestEventHandler_->Trigger(request, *sink);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
