/*
 * Wraps stream ends in adapters that offer them as RTP and RTCP sources, a new adapter for each
 * call. Origin and subscription are handed over with different ownership.
 */
#include "Webrtc/StreamAdapterFactory.h"

#include "Webrtc/StreamOriginToRtpMessageSourceAdapter.h"
#include "Webrtc/StreamSubscriptionToRtcpSourceSubscriptionAdapter.h"

namespace tavrin {
namespace webrtc {

std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>
StreamAdapterFactory::CreateStreamOriginToRtpMessageSourceAdapter(const std::shared_ptr<IStreamOrigin>& origin) const {
    // Passed as a weak pointer, so this argument does not keep the origin alive; someone else has
    // to own it.
    return std::make_shared<StreamOriginToRtpMessageSourceAdapter>(std::weak_ptr<IStreamOrigin>(origin));
}

std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>
StreamAdapterFactory::CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(
    const std::shared_ptr<IStreamSubscription>& subscription) const {
    // Passed as the shared pointer itself, in contrast to the origin above.
    return std::make_shared<StreamSubscriptionToRtcpSourceSubscriptionAdapter>(subscription);
}

}  // namespace webrtc
}  // namespace tavrin
