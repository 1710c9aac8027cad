#pragma once

#include "Protocol/Rtp/RtpForwardingPipelineFactory.h"
#include "Webrtc/Master/IRtpForwardingPipelineFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The router's slave-to-slave forwarding pipelines over the protocol module's.
class RtpForwardingPipelineFactoryAdapter final : public IRtpForwardingPipelineFactory {
public:
    explicit RtpForwardingPipelineFactoryAdapter(
        std::shared_ptr<const protocol::rtp::RtpForwardingPipelineFactory> factory);

    std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& encoder) const override;

private:
    const std::shared_ptr<const protocol::rtp::RtpForwardingPipelineFactory> factory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
