#pragma once

#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Presents origins and subscriptions through the protocol layer's interfaces. The adapters hold
// their stream weakly.
class StreamAdapterFactory {
public:
    std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback> CreateStreamOriginToRtpMessageSourceAdapter(
        const std::shared_ptr<IStreamOrigin>& origin) const;
    std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription> CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(
        const std::shared_ptr<IStreamSubscription>& subscription) const;
};

}  // namespace webrtc
}  // namespace tavrin
