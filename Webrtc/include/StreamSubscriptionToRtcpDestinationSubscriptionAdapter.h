#pragma once

#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Lets the RTCP sending side observe a subscription, which it does not keep alive. A registration is
// the subscription's own and outlasts the adapter. Registering once the subscription is gone (a
// teardown race) registers nothing and returns an empty disposable.
class StreamSubscriptionToRtcpDestinationSubscriptionAdapter final
    : public protocol::rtcp::IRtcpDestinationSubscription {
public:
    // The subscription must be alive: its stream identifier is read here.
    explicit StreamSubscriptionToRtcpDestinationSubscriptionAdapter(
        const std::shared_ptr<IStreamSubscription>& streamSubscription);

    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const StreamListener<protocol::rtcp::ReceiverReport>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) override;
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return streamId_; }

private:
    const std::weak_ptr<IStreamSubscription> streamSubscription_;
    const protocol::rtp::StreamIdentifier streamId_;
};

}  // namespace webrtc
}  // namespace tavrin
