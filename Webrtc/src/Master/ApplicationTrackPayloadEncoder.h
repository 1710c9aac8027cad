#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Webrtc/Master/IApplicationTrackEncodingAdapter.h"
#include "Webrtc/Master/IRtcpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Writes one master stream into one slave's application track: RTP packets pass unchanged, each
// sender report becomes a compound RTCP packet. Synchronous on the caller's thread; no state.
class ApplicationTrackPayloadEncoder : public protocol::rtp::IRtpMessageSource,
                                       public disposable::IWrappableInDisposable {
public:
    ApplicationTrackPayloadEncoder(
        const std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter>& rtcpMessageToPipelinePayloadConverter,
        const std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator>& rtcpMessageGenerator,
        const std::shared_ptr<protocol::rtcp::ISenderReportResponder>& senderReportResponder,
        const std::shared_ptr<IApplicationTrackEncodingAdapter>& encodingAdapter);

    void Print(std::ostream* stream) const override;
    // Only a payload that still holds its RTP header is carried.
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override;
    void PublishSenderReportPacket(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport);

private:
    const std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter> rtcpMessageToPipelinePayloadConverter_;
    const std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> rtcpMessageGenerator_;
    // Kept alive for the master section it answers; not called here.
    const std::shared_ptr<protocol::rtcp::ISenderReportResponder> senderReportResponder_;
    const std::shared_ptr<IApplicationTrackEncodingAdapter> encodingAdapter_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
