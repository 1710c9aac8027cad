#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Makes the sender-report message generator of one master media section for one slave: CNAME from
// the local section, own TMMBN as the remote section allows.
class IRtcpMessageGeneratorFactory {
public:
    virtual ~IRtcpMessageGeneratorFactory() = default;
    virtual std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
