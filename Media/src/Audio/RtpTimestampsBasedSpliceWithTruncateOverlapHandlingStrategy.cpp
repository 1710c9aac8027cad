#include "Audio/RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy.h"

#include "Audio/RtpTimeArithmetic.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy::
    RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy(
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger)
    : payloadFactory_(payloadFactory), logger_(logger) {}

void RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy::Print(std::ostream* stream) const {
    // No media-time end is kept here.
    *stream << "RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy[This=" << this << ",CurrentOverlapEnd=N/A]";
}

bool RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy::TryHandleOverlap(
    const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* output) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        *output = payload;
        return true;
    }
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const uint64_t start = payload->GetRtpTimeStamp();
    const uint64_t samples = info.samples;
    if (!expectedNextRtpTimeStamp_ || start >= *expectedNextRtpTimeStamp_) {
        expectedNextRtpTimeStamp_ = start + samples;
        *output = payload;
        return true;
    }
    if (start + samples < *expectedNextRtpTimeStamp_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
            << *this << ": Dropping payload [" << *payload
            << "] because it is overlapping with a previously received payload";
        return false;
    }

    const uint64_t cut = *expectedNextRtpTimeStamp_ - start;
    const uint64_t kept = samples - cut;
    const auto rate = static_cast<uint32_t>(info.sampleRate);
    const auto protocol = payload->GetMediaProtocol();
    const uint64_t bytesPerSample = static_cast<uint64_t>(info.channels) * Audio::GetSampleTypeSizeInBytes(protocol);
    const auto data = payload->GetMediaData()->Slice(cut * bytesPerSample);
    Audio::AssertNumberOfSamples(protocol, data->GetSize(), info.channels, kept);

    const auto timeStamp = payload->GetTimeStamp();
    const auto newTimeStamp = RtpTimeArithmetic::Advanced(timeStamp, cut, rate);
    const auto shift = newTimeStamp - timeStamp;
    pipeline::audio::AudioPayloadInfo newInfo = info;
    newInfo.samples = kept;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(data)
        .WithTimeStamp(newTimeStamp)
        .WithLocalTimeStamp(RtpTimeArithmetic::Shifted(payload->GetLocalTimeStamp(), shift))
        .WithSegmentStartTimeStamp(RtpTimeArithmetic::Shifted(payload->GetSegmentStartTimeStamp(), shift))
        .WithDuration(Audio::GetDuration(kept, Audio::Hertz(rate)))
        .WithRtpTimeStamp(start + cut)
        .WithPayloadInfo(pipeline::PayloadInfo(newInfo));
    *output = builder.BuildPayloadWithMoving();
    expectedNextRtpTimeStamp_ = start + samples;
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
