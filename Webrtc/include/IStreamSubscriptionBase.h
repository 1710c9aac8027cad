#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Webrtc/IStream.h"

#include <string>

namespace tavrin {
namespace webrtc {

// A receiving end of a stream, and the stream core that all ends share.
class IStreamSubscriptionBase : public virtual IStream {
public:
    ~IStreamSubscriptionBase() override = default;

    virtual void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) = 0;
    virtual void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) = 0;
    // The description names the listener in the event handler's diagnostics.
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
