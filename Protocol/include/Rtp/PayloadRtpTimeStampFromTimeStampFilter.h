#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// Sets the RTP time stamp of every non-control payload from its media time, with the clock rate of
// its protocol (or the default one): RtpTS = rate * TS / 1000000, rounded half away from zero.
class PayloadRtpTimeStampFromTimeStampFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using ClockRates = std::unordered_map<pipeline::MediaProtocol, uint32_t>;

    PayloadRtpTimeStampFromTimeStampFilter(uint32_t defaultClockRate, ClockRates clockRates,
                                           std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                           std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const uint32_t defaultClockRate_;
    const ClockRates clockRates_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
