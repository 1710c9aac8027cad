#pragma once

#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Publishes received RTCP feedback into a subscription, which it does not keep alive. Once the
// subscription is gone, publications are dropped and a disposable handed over is disposed at once.
class StreamSubscriptionToRtcpSourceSubscriptionAdapter final : public protocol::rtcp::IRtcpSourceSubscription {
public:
    // The subscription must be alive: its identifiers are read here.
    explicit StreamSubscriptionToRtcpSourceSubscriptionAdapter(
        const std::shared_ptr<IStreamSubscription>& streamSubscription);

    void Print(std::ostream* stream) const override;
    void PublishReceiverReport(const protocol::rtcp::ReceiverReport& report) override;
    void PublishKeyFrameRequest(const protocol::rtcp::KeyFrameRequest& request) override;
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) override;
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override { return subscriptionId_; }
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return streamId_; }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

private:
    const std::weak_ptr<IStreamSubscription> streamSubscription_;
    const protocol::rtp::SubscriptionStreamIdentifier subscriptionId_;
    const protocol::rtp::StreamIdentifier streamId_;
};

}  // namespace webrtc
}  // namespace tavrin
