#include "Webrtc/Master/RtpForwardingPipelineFactoryAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {
namespace master {

RtpForwardingPipelineFactoryAdapter::RtpForwardingPipelineFactoryAdapter(
    std::shared_ptr<const protocol::rtp::RtpForwardingPipelineFactory> factory)
    : factory_(std::move(factory)) {
    TAVRIN_CHECK(factory_ != nullptr, "No RTP forwarding pipeline factory");
}

std::shared_ptr<IRtpForwardingPipelineFactory::Pipeline> RtpForwardingPipelineFactoryAdapter::CreateForwardingPipeline(
    const std::shared_ptr<protocol::rtp::IRtpMessageSource>& encoder) const {
    return factory_->CreateForwardingPipeline(encoder);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
