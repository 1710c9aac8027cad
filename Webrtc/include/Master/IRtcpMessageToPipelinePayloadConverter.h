#pragma once

#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Writes an RTCP message into a new payload of the given RTCP media type: sequence number the
// message's index, identifier its sender SSRC. False, with *payload untouched, when it cannot be written.
class IRtcpMessageToPipelinePayloadConverter {
public:
    virtual ~IRtcpMessageToPipelinePayloadConverter() = default;
    virtual bool TryConvertToPayload(const std::shared_ptr<protocol::rtcp::parsing::IRtcpMessage>& message,
                                     const pipeline::MediaType& type,
                                     std::shared_ptr<pipeline::Payload>* payload) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
