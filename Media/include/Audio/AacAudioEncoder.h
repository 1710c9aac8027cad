#pragma once

#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class AacEncoderLibrary;

// Encodes 16-bit PCM into AAC-LC in ADTS framing: PCM of any length is gathered into whole frames,
// each encoded frame leaves as a payload stamped with its first sample's media and RTP time. A change
// of format sets the encoder up afresh and drops the samples waiting. Runs on one thread.
class AacAudioEncoder final : public pipeline::ISharedPayloadFilter {
public:
    AacAudioEncoder(const pipeline::audio::Audio::SampleRate& sampleRate,
                    const pipeline::audio::AudioChannels& channels,
                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                    const std::shared_ptr<logging::Logger>& logger);
    ~AacAudioEncoder() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    void InitializeEncoder(uint64_t sampleRate, pipeline::audio::AudioChannels channels);
    void Close();
    std::shared_ptr<const memory::IBuffer> EncodeFrame();

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<uint64_t> sampleRate_;
    boost::optional<pipeline::audio::AudioChannels> audioChannels_;
    std::unique_ptr<AacEncoderLibrary> encoder_;
    uint64_t frameSizeInSamplesPerChannel_ = 0;
    uint64_t frameSizeInBytes_ = 0;
    std::chrono::microseconds frameDuration_{0};
    std::shared_ptr<memory::Buffer> inputAccumulator_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
