#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandler.h"

#include <memory>

namespace tavrin {
namespace webrtc {
using protocol::rtp::RtpTimeSeriesBuilderFactory;
namespace master {

// Makes the RTCP stream-starting handler of one slave's application track, converting sender-report
// times with the given converters; never empty.
class IStreamStartingRtcpMessageHandlerFactory {
public:
    virtual ~IStreamStartingRtcpMessageHandlerFactory() = default;
    virtual std::shared_ptr<IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& stunConnections,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>& converters,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& statisticsNames,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
