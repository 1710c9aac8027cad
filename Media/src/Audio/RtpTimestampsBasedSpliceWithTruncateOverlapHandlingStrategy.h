#pragma once

#include "Media/IOverlapHandlingStrategy.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

// Keeps PCM continuous in RTP time: a payload wholly before the expected next RTP time stamp is
// dropped, one that starts before it loses the samples already covered and is re-timed to start
// there. RTP time stamps are compared as 64-bit values, without 32-bit wrap-around.
class RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy final : public IOverlapHandlingStrategy {
public:
    RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy(
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger);

    bool TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                          std::shared_ptr<pipeline::Payload>* output) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<uint64_t> expectedNextRtpTimeStamp_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
