#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/BitRate/IBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Sends each bit rate that the relay controller of a received video SSRC picks to its sender at once,
// as [empty RR, TMMBR] into the connection's RTCP pipeline, and leaves the TMMBR for the next receiver
// report answering that SSRC.
class RtcpPipelineBitRateControllerEventHandler final : public bitrate::IBitRateControllerEventHandler {
public:
    using Pipeline = pipeline::IPayloadPipeline2<const std::shared_ptr<pipeline::Payload>&>;

    RtcpPipelineBitRateControllerEventHandler(
        const parsing::RtcpSenderSsrc& senderSsrc, const rtp::parsing::RtpSsrc& mediaSsrc,
        const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
        const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
        const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
        const std::shared_ptr<Pipeline>& rtcpPipeline, const std::shared_ptr<logging::Logger>& logger);

    void HandleBitRateChange(const bitrate::BitRateSource& source, uint64_t bitsPerSecond) override;

private:
    const parsing::RtcpSenderSsrc senderSsrc_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket> lastTmmbr_;
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<Pipeline> rtcpPipeline_;
    const std::shared_ptr<logging::Logger> logger_;
    // The RTCP index of each message; only the low 31 bits are sent.
    std::atomic<uint32_t> messageCounter_{0};
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
