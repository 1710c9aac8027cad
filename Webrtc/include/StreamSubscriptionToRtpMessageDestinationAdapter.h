#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Protocol/Rtp/IRtpMessageDestination.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The RTP send path's way to a subscription's packets, and back for resend requests; it does not
// keep the subscription alive. Registering once the subscription is gone (a teardown race)
// registers nothing and returns an empty disposable; a resend request is then dropped.
class StreamSubscriptionToRtpMessageDestinationAdapter final : public protocol::rtp::IRtpMessageDestination,
                                                               public disposable::IWrappableInDisposable {
public:
    explicit StreamSubscriptionToRtpMessageDestinationAdapter(
        const std::shared_ptr<IStreamSubscription>& streamSubscription);

    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) override;
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) override;
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) override;

private:
    const std::weak_ptr<IStreamSubscription> streamSubscription_;
};

}  // namespace webrtc
}  // namespace tavrin
