/*
 * Wraps generated audio blocks in payloads and stamps them with a sequence number, a media time
 * and an RTP time. Each call asks the generator for one frame, which also reports its duration.
 * That duration advances the media time, while the sample count worked out from the buffer size
 * advances the RTP time. The three counters carry over between calls and move on only after the
 * payload is built, so a payload holds the values from before its own audio.
 */
#include "Media/Audio/SyntheticAudioPayloadProvider.h"

#include "Media/Audio/IAudioSignalGenerator.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace audio {

SyntheticAudioPayloadProvider::SyntheticAudioPayloadProvider(
    const std::shared_ptr<IAudioSignalGenerator>& generator,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory, const pipeline::PayloadIdentifier& identifier,
    uint64_t sampleRate, const pipeline::audio::AudioChannels& channels)
    : generator_(generator),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      identifier_(identifier),
      sampleRate_(sampleRate),
      channels_(channels) {}

std::shared_ptr<pipeline::Payload> SyntheticAudioPayloadProvider::GetNextFrame() {
    std::chrono::microseconds duration{0};
    const auto buffer = generator_->GenerateFrame(&duration);
    const auto channelCount = static_cast<uint64_t>(channels_);
    const uint64_t size = buffer->GetSize();
    // A sample takes two bytes per channel: 1920 bytes with a channel count of 2 give 1920 / 2 / 2
    // = 480 samples per channel. A channel count of zero gives no samples instead of a division by
    // zero.
    const uint64_t samples = channelCount == 0 ? 0 : size / 2 / channelCount;
    pipeline::audio::Audio::AssertNumberOfSamples(kDefaultMediaProtocol, size, channels_, samples);

    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
    // The first frame anchors media time to the steady clock. Later frames add durations only, so
    // a late call does not leave a hole in the time stamps.
    if (!mediaTimeStamp_) {
        mediaTimeStamp_ = now.count();
    }
    pipeline::audio::AudioPayloadInfo info;
    info.channels = channels_;
    info.sampleRate = sampleRate_;
    info.samples = samples;
    auto payload = pipeline::PayloadBuilder()
                       .WithMediaData(buffer)
                       .WithMediaType(pipeline::MediaType::kAudio)
                       .WithMediaProtocol(kDefaultMediaProtocol)
                       .WithSequenceNumber(nextSequenceNumber_)
                       .WithLocalTimeStamp(now)
                       .WithSegmentStartTimeStamp(now)
                       .WithTimeStamp(pipeline::Payload::TimeStamp(*mediaTimeStamp_))
                       .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                       .WithDuration(pipeline::Payload::Duration(duration.count()))
                       .WithRtpTimeStamp(rtpTimeStamp_)
                       .WithMarker(pipeline::MediaMarker::kNone)
                       .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone)
                       .WithPayloadIdentifier(identifier_)
                       .WithPayloadInfo(pipeline::PayloadInfo(info))
                       .BuildPayload();
    ++nextSequenceNumber_;
    *mediaTimeStamp_ += duration.count();
    // RTP time moves in samples per channel, not in microseconds.
    rtpTimeStamp_ += static_cast<uint32_t>(samples);
    return payload;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
