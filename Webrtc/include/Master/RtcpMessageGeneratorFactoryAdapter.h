#pragma once

#include "Protocol/Rtcp/IRtcpMessageGeneratorFactory.h"
#include "Webrtc/Master/IRtcpMessageGeneratorFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The router's sender-report message generators over the protocol module's.
class RtcpMessageGeneratorFactoryAdapter final : public IRtcpMessageGeneratorFactory {
public:
    explicit RtcpMessageGeneratorFactoryAdapter(
        std::shared_ptr<const protocol::rtcp::IRtcpMessageGeneratorFactory> factory);

    std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    const std::shared_ptr<const protocol::rtcp::IRtcpMessageGeneratorFactory> factory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
