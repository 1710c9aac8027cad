#include "Rtcp/RtcpPipelineBitRateControllerEventHandlerFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpPipelineBitRateControllerEventHandlerFactory::RtcpPipelineBitRateControllerEventHandlerFactory(
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
    const std::shared_ptr<logging::Logger>& logger)
    : messageBuilderFactory_(messageBuilderFactory), lastTmmbr_(lastTmmbr), converter_(converter), logger_(logger) {}

std::shared_ptr<bitrate::IBitRateControllerEventHandler>
RtcpPipelineBitRateControllerEventHandlerFactory::CreateHandler(
    const parsing::RtcpSenderSsrc& senderSsrc, const rtp::parsing::RtpSsrc& mediaSsrc,
    const std::shared_ptr<RtcpPipelineBitRateControllerEventHandler::Pipeline>& rtcpPipeline) const {
    return std::make_shared<RtcpPipelineBitRateControllerEventHandler>(senderSsrc, mediaSsrc, messageBuilderFactory_,
                                                                       lastTmmbr_, converter_, rtcpPipeline, logger_);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
