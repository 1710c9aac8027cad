#include "Webrtc/StreamSubscriptionToRtcpDestinationSubscriptionAdapter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

namespace {

protocol::rtp::StreamIdentifier StreamIdOf(const std::shared_ptr<IStreamSubscription>& subscription) {
    TAVRIN_CHECK(subscription, "An RTCP destination subscription needs a live stream subscription");
    return subscription->GetStreamId();
}

std::unique_ptr<disposable::IDisposable> Gone() {
    return std::make_unique<disposable::NullDisposable>();
}

}  // namespace

StreamSubscriptionToRtcpDestinationSubscriptionAdapter::StreamSubscriptionToRtcpDestinationSubscriptionAdapter(
    const std::shared_ptr<IStreamSubscription>& streamSubscription)
    : streamSubscription_(streamSubscription), streamId_(StreamIdOf(streamSubscription)) {}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionToRtcpDestinationSubscriptionAdapter::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterSenderReportHandler(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when RegisterSenderReportHandler is "
                        "called.");
    return Gone();
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionToRtcpDestinationSubscriptionAdapter::RegisterByeHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterByeHandler(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when RegisterByeHandler is called.");
    return Gone();
}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionToRtcpDestinationSubscriptionAdapter::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterReceiverReportHandler(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when RegisterReceiverReportHandler is "
                        "called.");
    return Gone();
}

std::unique_ptr<disposable::IDisposable>
StreamSubscriptionToRtcpDestinationSubscriptionAdapter::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when "
                        "RegisterTemporaryMaximumMediaStreamBitRateRequestObserver is called.");
    return Gone();
}

std::unique_ptr<disposable::IDisposable> StreamSubscriptionToRtcpDestinationSubscriptionAdapter::
    RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    if (const auto subscription = streamSubscription_.lock()) {
        return subscription->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(listener);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "We should never not be able to lock the subscription when "
                        "RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver is called.");
    return Gone();
}

}  // namespace webrtc
}  // namespace tavrin
