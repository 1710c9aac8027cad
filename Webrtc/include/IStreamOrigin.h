#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtp/Nack.h"
#include "Webrtc/IStream.h"

namespace tavrin {
namespace webrtc {

// The publishing end of a stream: received or produced packets go in here, feedback of the
// subscriptions comes out.
class IStreamOrigin : public virtual IStream {
public:
    ~IStreamOrigin() override = default;

    // Replaces the description and examines the state again.
    virtual void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) = 0;
    virtual void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) = 0;
    virtual void PublishSenderReport(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) = 0;
    virtual void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) = 0;
    virtual void PublishNack(const protocol::rtp::Nack& nack) = 0;
    virtual void PublishNewFrame(const protocol::rtp::NewFrame& newFrame) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const StreamListener<protocol::rtp::Nack>& listener) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
