#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace pipeline {
class IRtpTimestampConversionStrategy;
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class AacDecoderLibrary;

// Decodes AAC in ADTS framing into 16-bit PCM, one payload per decoded frame. A frame may straddle
// payloads and a payload may hold several. The output numbering skips one value at every break in
// the input numbering and at every time-stamp sequence start; output RTP time stamps come from
// the conversion strategy. The bytes of a frame still incomplete at such a break are dropped. Runs on
// one thread.
class AacAudioDecoder final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr size_t kDecodedSamplesCapacity = 8192;

    AacAudioDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                    const std::shared_ptr<logging::Logger>& logger,
                    const std::shared_ptr<pipeline::IRtpTimestampConversionStrategy>& rtpTimestampConversionStrategy);
    ~AacAudioDecoder() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    void DropIncompleteFrame(const pipeline::Payload& payload);
    std::vector<std::shared_ptr<memory::IBuffer>> TryDecodeFrame(const std::shared_ptr<pipeline::Payload>& payload);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<pipeline::IRtpTimestampConversionStrategy> rtpTimestampConversionStrategy_;
    threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<AacDecoderLibrary> decoder_;
    boost::optional<uint64_t> lastInputSequenceNumber_;
    std::array<int16_t, kDecodedSamplesCapacity> decodedSamples_{};
    uint64_t sequenceNumber_ = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
