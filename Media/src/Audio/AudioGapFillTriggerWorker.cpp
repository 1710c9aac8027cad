/*
 * Turns incoming audio and generated gap fill triggers into one continuous stream for the render
 * device, with its own sequence numbers and RTP time stamps. Control payloads open and close the
 * stream and are passed on, while audio outside an open stream or behind the output already
 * produced is dropped. The owner has to poll for overdue payloads, since triggers are created only
 * during that call. Real audio and triggers both leave through ProduceAudioPayload, which keeps
 * the numbering shared.
 */
#include "Media/Audio/AudioGapFillTriggerWorker.h"

#include "Media/Audio/AudioGapFillTriggerStrategy.h"
#include "Media/IRenderDevice.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Audio/IAudioRtpTimeStampCalculator.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;
using pipeline::control::ControlPayloadType;

AudioGapFillTriggerWorker::AudioGapFillTriggerWorker(
    const std::shared_ptr<pipeline::audio::IAudioRtpTimeStampCalculator>& calculator,
    const std::shared_ptr<AudioGapFillTriggerStrategy>& strategy, const std::shared_ptr<IRenderDevice>& renderDevice,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : calculator_(calculator),
      strategy_(strategy),
      renderDevice_(renderDevice),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      logger_(logger) {}

void AudioGapFillTriggerWorker::Print(std::ostream* stream) const {
    *stream << "AudioGapFillTriggerWorker[HasStarted=" << (started_ ? 1 : 0) << ", StreamStartTime=@"
            << streamStartTime_.count() << "us, AudioGapFillTriggerStrategy=" << *strategy_ << "]";
}

void AudioGapFillTriggerWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& /*sink*/) {
    const auto type = payload->GetMediaType();
    if (type == pipeline::MediaType::kControl) {
        const auto& control = payload->GetPayloadInfo().GetControlInfo();
        const auto controlType = control.GetControlPayloadType();
        if (controlType == ControlPayloadType::kFlushPackets || controlType == ControlPayloadType::kCloseOpenHandles ||
            controlType == ControlPayloadType::kEndOfStream) {
            // Several end signals may follow one another; only the first one after a start changes
            // the state and is logged.
            if (started_) {
                started_ = false;
                TAVRIN_LOG(logger_, Info)
                    << "[" << *this << "]: Received control packet [" << *payload << "] indicating stream end";
            }
        } else if (controlType == ControlPayloadType::kAudioStart) {
            started_ = true;
            streamStartTime_ = control.GetTimeStampValue().time_since_epoch();
            TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Received audio start control packet with time stamp [@"
                                      << streamStartTime_.count() << "us]";
        }
        // Control payloads are forwarded even when no stream is open, and keep their own sequence
        // numbers.
        renderDevice_->Render(payload);
        return;
    }
    if (type != pipeline::MediaType::kAudio) {
        renderDevice_->Render(payload);
        return;
    }
    // The announced start time is a lower bound, so audio stamped before it is dropped even after
    // the start control payload was seen.
    if (!started_ || payload->GetTimeStamp() < streamStartTime_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "[" << *this << "]: Dropping payload because stream has not started yet. Payload: [" << *payload << "]";
        return;
    }
    // A trigger moves this limit too. If one was produced at 500000us, audio stamped 490000us that
    // arrives afterwards is dropped, because the output has already passed that point.
    if (endOfLastProducedSample_ && payload->GetTimeStamp() < *endOfLastProducedSample_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "[" << *this
            << "]: Dropping payload because it has an earlier timestamp than the last produced sample [@"
            << endOfLastProducedSample_->count() << "us]. Payload: [" << *payload << "]";
        return;
    }
    strategy_->OnNextAudioPayload(payload);
    ProduceAudioPayload(payload);
}

// Despite being const, this is more than a query: when a gap is overdue it renders a trigger and
// advances the numbering before it returns. The result is the time until the next call is useful,
// or none while no stream is open, in which case there is nothing to wait for.
boost::optional<std::chrono::microseconds> AudioGapFillTriggerWorker::GetTimeUntilNextOverduePayload() const {
    if (!started_) {
        return boost::none;
    }
    const pipeline::Payload::TimeStamp now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    // No trigger may come before the announced start, so the caller is told to wait exactly until
    // then.
    if ((streamStartTime_ - now).count() > 0) {
        return streamStartTime_ - now;
    }
    std::shared_ptr<pipeline::Payload> trigger;
    std::chrono::microseconds wait(0);
    if (strategy_->DoTriggerGapFill(&trigger, &wait)) {
        TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Producing audio gap fill trigger payload [" << *trigger
                                   << "]";
        ProduceAudioPayload(trigger);
    }
    // Set in both cases: the rest of the current gap limit if nothing was due, or a full limit
    // after a trigger.
    return wait;
}

// Renumbers a payload and renders it. It must be called in time stamp order, which the drop check
// for audio and the strategy's end time for triggers provide.
void AudioGapFillTriggerWorker::ProduceAudioPayload(const std::shared_ptr<pipeline::Payload>& payload) const {
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = Audio::Hertz(info.sampleRate);
    const auto timeStamp = payload->GetTimeStamp();
    if (endOfLastProducedSample_) {
        if (timeStamp >= *endOfLastProducedSample_) {
            // Time not covered by any payload still has to advance the RTP clock. If the last
            // output ended at 1000000us and this payload starts at 1020000us, the 20 ms between
            // them span 960 samples at 48000 Hz.
            calculator_->IncrementBy(timeStamp - *endOfLastProducedSample_, rate);
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Payload [" << *payload << "] has timestamp that is earlier than expected [@"
                                                   << endOfLastProducedSample_->count() << "us]");
            calculator_->DecrementBy(*endOfLastProducedSample_ - timeStamp, rate);
        }
    }
    // Read after the gap was added and before this payload's samples are, so the value marks the
    // payload's first sample. A trigger has zero samples and zero duration, so it leaves the
    // calculator and the end time at its own position.
    const uint64_t rtpTimeStamp = calculator_->GetTimeStamp();
    endOfLastProducedSample_ = timeStamp + payload->GetDuration();
    calculator_->IncrementBy(info.samples);
    const uint64_t sequenceNumber = nextSequenceNumber_++;
    // The builder starts from the incoming payload, so only the two numbers set below are
    // replaced.
    pipeline::PayloadBuilder builder(payload);
    const auto produced = builder.WithSequenceNumber(sequenceNumber).WithRtpTimeStamp(rtpTimeStamp).BuildPayload();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << *this << " produced payload with SequenceNumber [" << sequenceNumber << "] and RtpTimeStamp ["
        << rtpTimeStamp << "] from last incoming payload.";
    renderDevice_->Render(produced);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
