#include "Master/ApplicationTrackPayloadEncoder.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"

namespace tavrin {
namespace webrtc {
namespace master {

ApplicationTrackPayloadEncoder::ApplicationTrackPayloadEncoder(
    const std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter>& rtcpMessageToPipelinePayloadConverter,
    const std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator>& rtcpMessageGenerator,
    const std::shared_ptr<protocol::rtcp::ISenderReportResponder>& senderReportResponder,
    const std::shared_ptr<IApplicationTrackEncodingAdapter>& encodingAdapter)
    : rtcpMessageToPipelinePayloadConverter_(rtcpMessageToPipelinePayloadConverter),
      rtcpMessageGenerator_(rtcpMessageGenerator),
      senderReportResponder_(senderReportResponder),
      encodingAdapter_(encodingAdapter) {}

void ApplicationTrackPayloadEncoder::Print(std::ostream* stream) const {
    *stream << "ApplicationTrackPayloadEncoder[]";
}

void ApplicationTrackPayloadEncoder::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    const pipeline::MediaType type = payload->GetPayloadInfo().GetMediaType();
    // Anything but an RTP or SRTP payload with its header is refused here rather than by the info's
    // fatal check: the router also forwards what a slave's peer sent.
    if ((type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) ||
        payload->GetPayloadInfo().GetRtpInfo().headerSize == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Rtp Packet should have header");
        return;
    }
    encodingAdapter_->PublishPayload(payload);
}

void ApplicationTrackPayloadEncoder::PublishSenderReportPacket(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage> compound;
    if (!rtcpMessageGenerator_->TryGenerateSenderReportMessage(senderReport, &compound) || compound == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to generate Sender Report message");
        return;
    }
    // The carried compound is plain RTCP, its packets and nothing after them: the message index
    // travels as the message's sequence number, not as an index word behind the packets.
    const auto index = compound->GetIndex();
    compound->SetIndex(nullptr);
    std::shared_ptr<pipeline::Payload> payload;
    if (!rtcpMessageToPipelinePayloadConverter_->TryConvertToPayload(compound, pipeline::MediaType::kRtcp, &payload) ||
        payload == nullptr) {
        return;
    }
    if (index != nullptr) {
        payload = pipeline::PayloadBuilder(payload).WithSequenceNumber(index->GetSrtcpIndex()).BuildPayload();
    }
    encodingAdapter_->PublishPayload(payload);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
