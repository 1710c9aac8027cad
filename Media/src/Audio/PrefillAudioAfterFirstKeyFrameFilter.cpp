#include "Media/Audio/PrefillAudioAfterFirstKeyFrameFilter.h"

#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

PrefillAudioAfterFirstKeyFrameFilter::PrefillAudioAfterFirstKeyFrameFilter(
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : payloadFactory_(payloadFactory), signalGeneratorFactory_(signalGeneratorFactory), logger_(logger) {}

void PrefillAudioAfterFirstKeyFrameFilter::Print(std::ostream* stream) const {
    const int64_t keyFrame = firstKeyFramePlaybackTimeStamp_.load();
    *stream << "PrefillAudioAfterFirstKeyFrameFilter[FirstKeyFramePlaybackTimeStamp=";
    if (keyFrame == kNotSet) {
        *stream << "Not Set";
    } else {
        *stream << "@" << keyFrame << "us";
    }
    *stream << "]";
}

void PrefillAudioAfterFirstKeyFrameFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                       const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
        const auto marker = static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker);
        if ((marker & static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0) {
            int64_t unset = kNotSet;
            firstKeyFramePlaybackTimeStamp_.compare_exchange_strong(unset, payload->GetTimeStamp().count());
        }
        sink(payload);
        return;
    }
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    HandleAudio(payload, sink);
}

void PrefillAudioAfterFirstKeyFrameFilter::HandleAudio(const std::shared_ptr<pipeline::Payload>& payload,
                                                       const pipeline::SharedPayloadSinkHandler& sink) {
    const int64_t keyFrame = firstKeyFramePlaybackTimeStamp_.load();
    const int64_t timeStamp = payload->GetTimeStamp().count();
    if (keyFrame == kNotSet || timeStamp < keyFrame) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
            << "Dropping audio payload [" << *payload
            << "] while waiting for key frame or while waiting for audio timestamp greater than or equal to [@"
            << keyFrame << "us]";
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (prefilledIdentifiers_.count(payload->GetPayloadIdentifier()) != 0) {
            sink(payload);
            return;
        }
    }
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const int64_t gap = timeStamp - keyFrame;
    if (gap > kMaxPrefill || info.channels == pipeline::audio::AudioChannels::kNone || info.sampleRate == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "Dropping audio payload [" << *payload
            << "] while trying to prefill audio after receiving video due to possible corruption. Video was received "
               "at [@"
            << keyFrame << "us]";
        return;
    }
    if (gap >= 2) {
        if (const auto prefill = Prefill(payload, keyFrame)) {
            TAVRIN_LOG(logger_, Info) << "Prefilling audio for SSRC [" << payload->GetPayloadIdentifier().GetValue()
                                      << "] with [" << *prefill << "]. First video key frame detected at [@" << keyFrame
                                      << "us]. First actual audio frame: [" << *payload << "]";
            sink(prefill);
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        prefilledIdentifiers_.insert(payload->GetPayloadIdentifier());
    }
    sink(payload);
}

std::shared_ptr<pipeline::Payload> PrefillAudioAfterFirstKeyFrameFilter::Prefill(
    const std::shared_ptr<pipeline::Payload>& payload, int64_t keyFrame) const {
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = Audio::Hertz(info.sampleRate);
    const int64_t timeStamp = payload->GetTimeStamp().count();
    // Strictly after the key frame.
    const std::chrono::microseconds requested(timeStamp - keyFrame - 1);
    const uint64_t block = Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(rate);
    if (block == 0 || Audio::GetDuration(block, rate) > requested) {
        return nullptr;
    }
    uint64_t samples = 0;
    Audio::Duration duration(0);
    Audio::GetNumberOfSamplesAndDuration(requested, rate, &samples, &duration);
    const auto generator = signalGeneratorFactory_->CreateSignalGenerator(info.channels, info.sampleRate, duration);
    std::chrono::microseconds generated(0);
    const auto frame = generator->GenerateFrame(&generated);
    Audio::AssertNumberOfSamples(payload->GetMediaProtocol(), frame->GetSize(), info.channels, samples);
    int64_t start = timeStamp - generated.count();
    if (start <= keyFrame) {
        TAVRIN_DEBUG_ASSERT(false, "Requested duration for audio prefill data was ["
                                       << duration.count() << "us], received [" << generated.count()
                                       << "us] instead from signal generator");
        start = keyFrame + 1;
    }
    pipeline::audio::AudioPayloadInfo prefillInfo = info;
    prefillInfo.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(frame)
        .WithDuration(generated)
        .WithTimeStamp(pipeline::Payload::TimeStamp(start))
        .WithRtpTimeStamp(payload->GetRtpTimeStamp() - samples)
        .WithSequenceNumber(payload->GetSequenceNumber() - 1)
        .WithPayloadInfo(pipeline::PayloadInfo(prefillInfo));
    return builder.BuildPayloadWithMoving();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
