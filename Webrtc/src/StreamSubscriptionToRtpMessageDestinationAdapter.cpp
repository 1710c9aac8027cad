#include "Webrtc/StreamSubscriptionToRtpMessageDestinationAdapter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

StreamSubscriptionToRtpMessageDestinationAdapter::StreamSubscriptionToRtpMessageDestinationAdapter(
    const std::shared_ptr<IStreamSubscription>& streamSubscription)
    : streamSubscription_(streamSubscription) {}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionToRtpMessageDestinationAdapter::RegisterRtpMessageHandler(
    const StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterRtpMessageHandler(listener, std::move(description));
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when RegisterRtpMessageHandler is "
                        "called.");
    return std::make_unique<disposable::NullDisposable>();
}

void StreamSubscriptionToRtpMessageDestinationAdapter::PublishResendPacketRequest(
    const protocol::rtp::ResendPacketRequest& request) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishResendPacketRequest(request);
    }
}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionToRtpMessageDestinationAdapter::RegisterResendPacketRequestObserver(
    const StreamListener<protocol::rtp::ResendPacketRequest>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterResendPacketRequestObserver(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when "
                        "RegisterResendPacketRequestObserver is called.");
    return std::make_unique<disposable::NullDisposable>();
}

}  // namespace webrtc
}  // namespace tavrin
