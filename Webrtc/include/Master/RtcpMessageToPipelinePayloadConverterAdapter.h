#pragma once

#include "Protocol/Rtcp/IRtcpMessageToPipelinePayloadConverter.h"
#include "Webrtc/Master/IRtcpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The application track's RTCP converter over the protocol module's. A message the protocol
// converter refuses (a media type other than RTCP and SRTCP, a message of the other kind) gives
// false, *payload untouched.
class RtcpMessageToPipelinePayloadConverterAdapter final : public IRtcpMessageToPipelinePayloadConverter {
public:
    explicit RtcpMessageToPipelinePayloadConverterAdapter(
        std::shared_ptr<const protocol::rtcp::IRtcpMessageToPipelinePayloadConverter> converter);

    bool TryConvertToPayload(const std::shared_ptr<protocol::rtcp::parsing::IRtcpMessage>& message,
                             const pipeline::MediaType& type,
                             std::shared_ptr<pipeline::Payload>* payload) const override;

private:
    const std::shared_ptr<const protocol::rtcp::IRtcpMessageToPipelinePayloadConverter> converter_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
