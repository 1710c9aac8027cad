/*
 * Gathers what the bit-rate event handlers of a connection have in common, so a caller supplies
 * just the two SSRCs and the pipeline for each new handler. The shared pointers are set at
 * construction and not replaced afterwards.
 */
#pragma once

#include "Rtcp/RtcpPipelineBitRateControllerEventHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The shared collaborators of every handler of a connection.
class RtcpPipelineBitRateControllerEventHandlerFactory {
public:
    RtcpPipelineBitRateControllerEventHandlerFactory(
        const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
        const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
        const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
        const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<bitrate::IBitRateControllerEventHandler> CreateHandler(
        const parsing::RtcpSenderSsrc& senderSsrc, const rtp::parsing::RtpSsrc& mediaSsrc,
        const std::shared_ptr<RtcpPipelineBitRateControllerEventHandler::Pipeline>& rtcpPipeline) const;

private:
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    // The object behind this pointer is mutable and shared: the origin head's sender-report
    // responder is given the same one, so both work from a single last request.
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket> lastTmmbr_;
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
