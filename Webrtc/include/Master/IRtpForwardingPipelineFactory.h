#pragma once

#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Builds the pipeline that carries RTP received from one slave on to an encoder of another: the RTP
// header written back into a payload that holds none, then the encoder's PublishRtpMessage.
class IRtpForwardingPipelineFactory {
public:
    using Pipeline = pipeline::IPayloadPipeline2<const std::shared_ptr<pipeline::Payload>&>;
    virtual ~IRtpForwardingPipelineFactory() = default;
    virtual std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& encoder) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
