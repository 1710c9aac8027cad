#pragma once

#include "Media/IPayloadProvider.h"

#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class IAudioSignalGenerator;

// Wraps each generated frame into a PCM payload. The first payload is stamped with the steady clock
// of its call, each later one continues exactly by the durations the generator reported; the RTP
// time stamp counts samples per channel from 0. Used from one thread at a time.
class SyntheticAudioPayloadProvider final : public IPayloadProvider {
public:
    static constexpr pipeline::MediaProtocol kDefaultMediaProtocol = pipeline::MediaProtocol::kPcm;

    SyntheticAudioPayloadProvider(const std::shared_ptr<IAudioSignalGenerator>& generator,
                                  const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                  const pipeline::PayloadIdentifier& identifier, uint64_t sampleRate,
                                  const pipeline::audio::AudioChannels& channels);

    std::shared_ptr<pipeline::Payload> GetNextFrame() override;

private:
    const std::shared_ptr<IAudioSignalGenerator> generator_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const pipeline::PayloadIdentifier identifier_;
    const uint64_t sampleRate_;
    const pipeline::audio::AudioChannels channels_;

    uint64_t nextSequenceNumber_ = 0;
    std::optional<int64_t> mediaTimeStamp_;
    uint32_t rtpTimeStamp_ = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
