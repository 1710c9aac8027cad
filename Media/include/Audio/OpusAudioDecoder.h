#pragma once

#include "Media/Audio/OpusErrorCorrectionMode.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct OpusDecoder;

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class IAudioSignalGeneratorFactory;
class OpusUtilities;

// Opus payloads in, 16-bit PCM payloads out. Keeps the stream's RTP time line: payloads behind it
// are dropped, a gap ahead of it is filled (silence for the part shorter than a frame, concealed
// frames, then the frame the arriving packet's in-band FEC carries, silence for what is still
// missing) before the arriving packet is decoded, and a PLC trigger conceals at the current point.
// Other media pass through. Driven by one thread.
class OpusAudioDecoder final : public pipeline::ISharedPayloadFilter {
public:
    using TimeStamp = pipeline::Payload::TimeStamp;

    OpusAudioDecoder(const std::chrono::microseconds& frameDuration, const pipeline::MediaProtocol& mediaProtocol,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                     const std::shared_ptr<OpusUtilities>& opusUtilities,
                     const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
                     const std::shared_ptr<logging::Logger>& logger);
    ~OpusAudioDecoder() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    // Decodes one frame and passes at most one PCM payload on; its samples per channel, 0 for none.
    uint64_t DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                         const pipeline::SharedPayloadSinkHandler& sink, const OpusErrorCorrectionMode& mode,
                         const uint64_t& rtpTimeStamp, const TimeStamp& timeStamp);

private:
    void HandlePlcTrigger(const std::shared_ptr<pipeline::Payload>& payload,
                          const pipeline::SharedPayloadSinkHandler& sink);
    // Fills the gap up to the payload's RTP time stamp; true when the output ends exactly there.
    bool TryProcessPayloadWithPacketLoss(const std::shared_ptr<pipeline::Payload>& payload,
                                         const pipeline::SharedPayloadSinkHandler& sink,
                                         size_t* numberOfSamplesRecovered);
    void RecoverLostPackets(size_t numberOfLostPackets, const std::shared_ptr<pipeline::Payload>& payload,
                            const pipeline::SharedPayloadSinkHandler& sink, TimeStamp* timeStamp,
                            uint64_t* rtpTimeStamp);
    void ProduceSilence(size_t numberOfSamples, const std::shared_ptr<pipeline::Payload>& payload,
                        const pipeline::SharedPayloadSinkHandler& sink, TimeStamp* timeStamp, uint64_t* rtpTimeStamp);
    std::chrono::microseconds DurationOf(uint64_t samples) const;

    const std::chrono::microseconds frameDuration_;
    const pipeline::MediaProtocol mediaProtocol_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<OpusUtilities> opusUtilities_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    OpusDecoder* decoder_ = nullptr;
    std::optional<uint64_t> currentDecoderSampleRate_;
    std::optional<pipeline::audio::AudioChannels> currentDecoderAudioChannels_;
    std::optional<uint64_t> recoveryFrameSamples_;
    std::optional<uint64_t> rtpTimeStampMultiplier_;
    std::optional<uint64_t> maxDecodeFrameSamples_;
    bool isDecoderStateValid_ = false;
    uint64_t nextOutputSequenceNumber_ = 0;
    uint64_t nextRtpTimeStampExpectedToBeReceived_ = 0;
    std::optional<uint64_t> lastOutputRtpTimeStamp_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
