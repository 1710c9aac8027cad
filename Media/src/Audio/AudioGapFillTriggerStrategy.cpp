/*
 * Decides when an audio stream has gone too long without a payload, and builds an empty audio
 * payload that marks the gap. Incoming audio refreshes the remembered format, identifier and end
 * time; a later poll compares that end time with the steady clock and yields either a trigger or
 * the time left to wait. Until the first audio arrives, the sample rate and SSRC come from the
 * SDP. Payload time stamps must lie on the same time line as the steady clock.
 */
#include "Media/Audio/AudioGapFillTriggerStrategy.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <algorithm>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

AudioGapFillTriggerStrategy::AudioGapFillTriggerStrategy(
    const std::chrono::microseconds& maxGapBeforeTrigger,
    const std::shared_ptr<webrtc::IStreamSubscription>& streamSubscription,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : maxGapBeforeTrigger_(maxGapBeforeTrigger),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      logger_(logger) {
    const auto sdp = streamSubscription->GetSdp();
    // This has to precede the call to front() below, which is undefined on an empty list.
    TAVRIN_CHECK(sdp && !sdp->GetSdpMedias().empty(), "Audio subscription needs at least one media track");
    currentSampleRate_ = webrtc::StreamHelper::GetFirstClockRate(streamSubscription);
    protocol::sdp::SdpMediaSsrc ssrc = 0;
    // The lookup fills a local, so currentSsrc_ keeps its initial value when no SSRC is found.
    if (protocol::sdp::SdpAccessHelper::TryGetSsrc(sdp->GetSdpMedias().front(), &ssrc)) {
        currentSsrc_ = ssrc;
    } else {
        TAVRIN_LOG(logger_, Warn) << "[" << *this
                                  << "]: No SSRC was announced. If a first fill trigger is produced before a first "
                                     "audio payload is received, the SSRC in that fill trigger will be 0";
    }
}

void AudioGapFillTriggerStrategy::Print(std::ostream* stream) const {
    *stream << "AudioGapFillTriggerStrategy[This=" << this << ", CurrentSampleRate=" << currentSampleRate_ << "Hz"
            << ", CurrentChannels=" << currentChannels_ << ", CurrentSsrc=" << currentSsrc_
            << ", MaxGapBeforeTrigger=" << maxGapBeforeTrigger_.count() << "us, LastAudioPayload=";
    // There are two levels to test: whether a payload was ever stored, and whether the stored
    // pointer is null. Both must pass before the double dereference.
    if (!lastAudioPayload_) {
        *stream << "N/A";
    } else if (!*lastAudioPayload_) {
        *stream << "NULL";
    } else {
        *stream << **lastAudioPayload_;
    }
    *stream << ", MostRecentAudioSample=";
    if (mostRecentAudioSample_) {
        *stream << "@" << mostRecentAudioSample_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void AudioGapFillTriggerStrategy::OnNextAudioPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    // Returning before any assignment leaves the last known format, identifier and end time in
    // force.
    if (!payload) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this
                                       << "]: When passing a current audio payload it has to be set to a non-null "
                                          "payload");
        return;
    }
    lastAudioPayload_ = payload;
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    currentSampleRate_ = info.sampleRate;
    currentChannels_ = info.channels;
    currentProtocol_ = payload->GetMediaProtocol();
    // A payload that starts before the recorded end does not move it.
    if (!mostRecentAudioSample_ || payload->GetTimeStamp() >= *mostRecentAudioSample_) {
        // A payload at 100000us lasting 20000us sets the end to 120000us. One that then arrives
        // for 110000us leaves that end alone, though its format and identifier are still adopted.
        mostRecentAudioSample_ = payload->GetTimeStamp() + payload->GetDuration();
    }
    currentSsrc_ = payload->GetPayloadIdentifier().GetValue();
}

bool AudioGapFillTriggerStrategy::DoTriggerGapFill(std::shared_ptr<pipeline::Payload>* trigger,
                                                   std::chrono::microseconds* wait) {
    const pipeline::Payload::TimeStamp now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    if (mostRecentAudioSample_) {
        const auto sinceAudio = now - *mostRecentAudioSample_;
        // With an end at 120000us and a limit of 60000us, a call at 150000us gives no trigger and
        // a wait of 30000us. The test for zero or less matters when the limit is zero: the clock
        // must still be strictly past the recorded end.
        if (sinceAudio.count() <= 0 || sinceAudio < maxGapBeforeTrigger_) {
            trigger->reset();
            *wait = std::max(*mostRecentAudioSample_ + maxGapBeforeTrigger_ - now, std::chrono::microseconds(0));
            return false;
        }
    }
    pipeline::audio::AudioPayloadInfo info;
    info.channels = currentChannels_;
    info.sampleRate = currentSampleRate_;
    info.samples = 0;
    // The sequence number and the RTP time stamp of 0 set here do not reach the render device
    // through AudioGapFillTriggerWorker, which replaces both with its own running values.
    pipeline::PayloadBuilder builder;
    *trigger = builder.WithMediaType(pipeline::MediaType::kAudio)
                   .WithMediaProtocol(currentProtocol_)
                   .WithSequenceNumber(nextTriggerSequenceNumber_++)
                   .WithLocalTimeStamp(now)
                   .WithSegmentStartTimeStamp(now)
                   .WithTimeStamp(now)
                   .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kArbitrary)
                   .WithDuration(std::chrono::microseconds(0))
                   .WithRtpTimeStamp(0)
                   .WithPayloadIdentifier(pipeline::PayloadIdentifier(currentSsrc_))
                   .WithPayloadInfo(pipeline::PayloadInfo(info))
                   .WithFragMarker(0)
                   .BuildPayload();
    *wait = maxGapBeforeTrigger_;
    // The trigger counts as the new end of audio, so during a long gap triggers come at least one
    // limit apart. Without this, every further call would produce another one at once.
    mostRecentAudioSample_ = now;
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
