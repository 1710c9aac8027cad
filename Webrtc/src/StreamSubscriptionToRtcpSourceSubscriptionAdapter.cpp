#include "Webrtc/StreamSubscriptionToRtcpSourceSubscriptionAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

namespace {

const std::shared_ptr<IStreamSubscription>& Live(const std::shared_ptr<IStreamSubscription>& subscription) {
    TAVRIN_CHECK(subscription, "An RTCP source subscription needs a live stream subscription");
    return subscription;
}

}  // namespace

StreamSubscriptionToRtcpSourceSubscriptionAdapter::StreamSubscriptionToRtcpSourceSubscriptionAdapter(
    const std::shared_ptr<IStreamSubscription>& streamSubscription)
    : streamSubscription_(streamSubscription),
      subscriptionId_(Live(streamSubscription)->GetStreamSubscriptionId()),
      streamId_(streamSubscription->GetStreamId()) {}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::Print(std::ostream* stream) const {
    *stream << "StreamSubscriptionToRtcpSourceSubscriptionAdapter[";
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->Print(stream);
    } else {
        *stream << "[Expired]";
    }
    *stream << "]";
}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::PublishReceiverReport(
    const protocol::rtcp::ReceiverReport& report) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishReceiverReport(report);
    }
}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::PublishKeyFrameRequest(
    const protocol::rtcp::KeyFrameRequest& request) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishKeyFrameRequest(request);
    }
}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::PublishResendPacketRequest(
    const protocol::rtp::ResendPacketRequest& request) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishResendPacketRequest(request);
    }
}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::PublishTemporaryMaximumMediaStreamBitRate(
    const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishTemporaryMaximumMediaStreamBitRate(request);
    }
}

void StreamSubscriptionToRtcpSourceSubscriptionAdapter::AddDisposable(
    std::unique_ptr<disposable::IDisposable> disposable) {
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->AddDisposable(std::move(disposable));
    }
}

}  // namespace webrtc
}  // namespace tavrin
