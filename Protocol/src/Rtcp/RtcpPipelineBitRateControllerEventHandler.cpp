#include "Rtcp/RtcpPipelineBitRateControllerEventHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr std::chrono::milliseconds kLineInterval(20);

}  // namespace

RtcpPipelineBitRateControllerEventHandler::RtcpPipelineBitRateControllerEventHandler(
    const parsing::RtcpSenderSsrc& senderSsrc, const rtp::parsing::RtpSsrc& mediaSsrc,
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastTmmbr,
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
    const std::shared_ptr<Pipeline>& rtcpPipeline, const std::shared_ptr<logging::Logger>& logger)
    : senderSsrc_(senderSsrc),
      mediaSsrc_(mediaSsrc),
      messageBuilderFactory_(messageBuilderFactory),
      lastTmmbr_(lastTmmbr),
      converter_(converter),
      rtcpPipeline_(rtcpPipeline),
      logger_(logger) {}

void RtcpPipelineBitRateControllerEventHandler::HandleBitRateChange(const bitrate::BitRateSource& source,
                                                                    uint64_t bitsPerSecond) {
    const auto tmmbr = parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
                           .SetSenderSsrc(senderSsrc_.ssrcIdentifier)
                           .AddBitRate(mediaSsrc_, bitsPerSecond)
                           .Build();
    auto builder = messageBuilderFactory_->CreateRtcpDecryptedCompoundMessageBuilder();
    lastTmmbr_->SetLastPacket(tmmbr);
    auto index = std::make_shared<parsing::RtcpIndex>();
    index->word = messageCounter_.fetch_add(1) & parsing::RtcpIndex::kMaximumIndex;
    builder.WithSenderSsrc(senderSsrc_).AddEmptyReceiverReportPacket(senderSsrc_).AddPacket(tmmbr).WithIndex(index);
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message = builder.Build();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval) << "> BR SenderSSRC[" << senderSsrc_.ssrcIdentifier << "] "
                                                            << "Source [" << source << "] "
                                                            << "MediaSsrc[" << mediaSsrc_.GetValue() << "] "
                                                            << "BitRate[" << bitsPerSecond / 1000 << "kbps]";
    std::shared_ptr<pipeline::Payload> payload;
    if (converter_->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload)) {
        rtcpPipeline_->ApplyFilters(payload);
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
