#include "Media/Audio/SpliceWithTruncateOverlapHandlingStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

void SpliceWithTruncateOverlapHandlingStrategy::Print(std::ostream* stream) const {
    *stream << "SpliceWithTruncateOverlapHandlingStrategy[This=" << this << ",CurrentOverlapEnd=";
    if (currentOverlapEnd_) {
        *stream << "@" << currentOverlapEnd_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

bool SpliceWithTruncateOverlapHandlingStrategy::TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                                                                 std::shared_ptr<pipeline::Payload>* output) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        *output = payload;
        return true;
    }
    const auto start = payload->GetTimeStamp();
    // A duration that is not set counts as none.
    const auto duration = payload->GetDuration() == pipeline::Payload::kDurationNotSet ? std::chrono::microseconds(0)
                                                                                       : payload->GetDuration();
    if (!currentOverlapEnd_ || start >= *currentOverlapEnd_ - kTolerance) {
        currentOverlapEnd_ = start + duration;
        *output = payload;
        return true;
    }
    if (start + duration <= *currentOverlapEnd_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
            << *this << ": Dropping payload [" << *payload
            << "] because it is overlapping with a previously received payload";
        return false;
    }

    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = Audio::Hertz(info.sampleRate);
    const auto protocol = payload->GetMediaProtocol();
    const uint64_t cut = std::min(Audio::GetNumberOfSamplesPositive(*currentOverlapEnd_ - start, rate), info.samples);
    const uint64_t kept = info.samples - cut;
    const auto data = payload->GetMediaData()->Slice(cut * static_cast<uint64_t>(info.channels) *
                                                     Audio::GetSampleTypeSizeInBytes(protocol));
    Audio::AssertNumberOfSamples(protocol, data->GetSize(), info.channels, kept);
    const auto keptDuration = Audio::GetDuration(kept, rate);

    pipeline::audio::AudioPayloadInfo newInfo = info;
    newInfo.samples = kept;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(data)
        .WithDuration(keptDuration)
        .WithTimeStamp(start + duration - keptDuration)
        .WithPayloadInfo(pipeline::PayloadInfo(newInfo));
    *output = builder.BuildPayloadWithMoving();
    currentOverlapEnd_ = start + duration;
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
