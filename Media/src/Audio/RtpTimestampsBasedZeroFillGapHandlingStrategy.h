#pragma once

#include "Media/IGapHandlingStrategy.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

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

// Fills every positive gap in RTP time with generated audio ahead of the payload that follows it,
// renumbers every audio payload and moves its media time stamp to follow the last one emitted.
// Payloads that end up without duration are swallowed.
class RtpTimestampsBasedZeroFillGapHandlingStrategy final : public IGapHandlingStrategy {
public:
    RtpTimestampsBasedZeroFillGapHandlingStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
        const std::shared_ptr<logging::Logger>& logger);

    void HandleGap(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) override;
    void Print(std::ostream* stream) const override;

private:
    std::shared_ptr<pipeline::Payload> Stretched(const std::shared_ptr<pipeline::Payload>& payload,
                                                 uint64_t sequenceNumber, const pipeline::Payload::TimeStamp& expected,
                                                 uint64_t gapInSamples) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> signalGeneratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<uint64_t> expectedNextRtpTimeStamp_;
    boost::optional<uint64_t> lastEmittedSamples_;
    boost::optional<pipeline::Payload::TimeStamp> lastEmittedTimeStamp_;
    uint64_t nextSequenceNumber_ = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
