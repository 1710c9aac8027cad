#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Sets the media time (microseconds) of every payload from its extended RTP time stamp:
// TS = RtpTS * 1000000 / clock rate, rounded half away from zero.
class PayloadTimeStampFromRtpTimeStampFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    // Throws for a clock rate of 0.
    PayloadTimeStampFromRtpTimeStampFilter(uint32_t clockRate,
                                           std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const uint32_t clockRate_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
