#include "Webrtc/Master/RtcpMessageGeneratorFactoryAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {
namespace master {

RtcpMessageGeneratorFactoryAdapter::RtcpMessageGeneratorFactoryAdapter(
    std::shared_ptr<const protocol::rtcp::IRtcpMessageGeneratorFactory> factory)
    : factory_(std::move(factory)) {
    TAVRIN_CHECK(factory_ != nullptr, "No RTCP message generator factory");
}

std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> RtcpMessageGeneratorFactoryAdapter::CreateRtcpMessageGenerator(
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia, const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateRtcpMessageGenerator(localMedia, remoteMedia, logger);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
