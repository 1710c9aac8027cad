#pragma once

#include "Common/Math/RolloverCounter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Extends the 32-bit RTP time stamp of received RTP and SRTP payloads to 64 bits. Other payloads
// pass untouched; one whose time stamp does not fit 32 bits is dropped with a warning.
class PayloadRtpTimeStampRocFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    PayloadRtpTimeStampRocFilter(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                 std::shared_ptr<math::RolloverCounter<uint32_t>> rolloverCounter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<math::RolloverCounter<uint32_t>> rolloverCounter_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
