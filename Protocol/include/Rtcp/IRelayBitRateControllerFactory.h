#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Creates the bit-rate controller of an incoming video SSRC, whose bit-rate changes leave as TMMBR
// from the sender SSRC through the leg's send pipeline. The controller lives as long as the result.
class IRelayBitRateControllerFactory {
public:
    using Pipeline = pipeline::IPayloadPipeline2<const std::shared_ptr<pipeline::Payload>&>;

    virtual ~IRelayBitRateControllerFactory() = default;

    virtual std::unique_ptr<disposable::IDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, rtp::parsing::RtpSsrc ssrc,
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<Pipeline>& pipeline, const std::shared_ptr<logging::Logger>& logger) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
