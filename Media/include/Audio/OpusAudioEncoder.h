#pragma once

#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct OpusEncoder;

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

class OpusUtilities;

// 16-bit PCM payloads in, one Opus payload per PCM payload out, stamped on the 48 kHz Opus RTP clock.
// The libopus encoder is made from the first audio payload and made anew when channels or rate
// change; other media pass through. Settings may be stored from any thread and take effect at the
// next set-up; applying them to a live encoder, and Print, belong to the filter's own thread.
class OpusAudioEncoder final : public pipeline::ISharedPayloadFilter {
public:
    using BitsPerSecond = uint64_t;

    OpusAudioEncoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                     const std::shared_ptr<OpusUtilities>& opusUtilities,
                     const std::shared_ptr<logging::Logger>& logger);
    ~OpusAudioEncoder() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    void SetBitRate(const BitsPerSecond& bitRate);
    void SetPacketLossPercent(unsigned long packetLossPercent);

private:
    bool TrySetupEncoderIfNecessary(const std::shared_ptr<pipeline::Payload>& payload, bool* encoderWasSetUp);
    void ApplyBitRate(OpusEncoder* encoder, const BitsPerSecond& bitRate);
    void ApplyPacketLossPercent(OpusEncoder* encoder, unsigned long percent);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<OpusUtilities> opusUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<BitsPerSecond> bitRate_{0};
    std::atomic<uint64_t> packetLossPercent_{5};
    std::atomic<uint64_t> complexity_{9};
    std::atomic<bool> dtx_{false};
    std::optional<pipeline::audio::AudioChannels> encoderAudioChannels_;
    std::optional<uint64_t> encoderSampleRate_;
    uint64_t rtpTimeStampMultiplier_ = 0;
    std::atomic<OpusEncoder*> opusEncoder_{nullptr};
    uint64_t outputRtpTimeStamp_ = 0;
    std::optional<uint64_t> lastInputRtpTimeStamp_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
