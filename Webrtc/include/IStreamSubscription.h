#pragma once

#include "Protocol/Rtp/ResendPacketRequest.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Webrtc/IStreamSubscriptionBase.h"

namespace tavrin {
namespace webrtc {

// One numbered receiving end of a stream. Resend requests stay within the subscription object.
class IStreamSubscription : public virtual IStreamSubscriptionBase {
public:
    ~IStreamSubscription() override = default;

    virtual protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const = 0;
    virtual void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest& request) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const StreamListener<protocol::rtp::ResendPacketRequest>& listener) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
