#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Turns every non-control media payload into an RTP payload of one payload type, with no header
// bytes yet (the send pipeline writes the header later); data and time stamps stay.
class RtpEncoderFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    RtpEncoderFilter(uint8_t payloadType, std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    // The payload information an encoded payload carries: RTP of the payload type, no header bytes yet.
    static pipeline::PayloadInfo MakeRtpPayloadInfo(uint8_t payloadType);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const uint8_t payloadType_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const pipeline::PayloadInfo rtpPayloadInfo_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
