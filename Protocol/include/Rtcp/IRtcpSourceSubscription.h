#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/ResendPacketRequest.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// How received RTCP feedback is published into one stream subscription.
class IRtcpSourceSubscription : public system::IPrintable {
public:
    virtual void PublishReceiverReport(const ReceiverReport& report) = 0;
    virtual void PublishKeyFrameRequest(const KeyFrameRequest& request) = 0;
    virtual void PublishResendPacketRequest(const rtp::ResendPacketRequest& request) = 0;
    virtual void PublishTemporaryMaximumMediaStreamBitRate(
        const TemporaryMaximumMediaStreamBitRateRequest& request) = 0;
    virtual rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const = 0;
    virtual rtp::StreamIdentifier GetIdentifier() const = 0;
    // The subscription disposes it when it is closed or destroyed.
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
