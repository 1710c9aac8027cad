#include "Webrtc/StreamOriginToRtcpSourceOriginAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

StreamOriginToRtcpSourceOriginAdapter::StreamOriginToRtcpSourceOriginAdapter(
    const std::weak_ptr<IStreamOrigin>& streamOrigin)
    : streamOrigin_(streamOrigin) {
    if (const auto origin = streamOrigin.lock()) {
        identifier_ = origin->GetStreamId();
    }
}

void StreamOriginToRtcpSourceOriginAdapter::PublishSenderReport(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& senderReport) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishSenderReport(senderReport);
    }
}

void StreamOriginToRtcpSourceOriginAdapter::PublishBye(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& bye) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishBye(bye);
    }
}

void StreamOriginToRtcpSourceOriginAdapter::PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
    }
}

protocol::rtp::StreamIdentifier StreamOriginToRtcpSourceOriginAdapter::GetIdentifier() const {
    if (const auto origin = streamOrigin_.lock()) {
        return origin->GetStreamId();
    }
    return identifier_;
}

void StreamOriginToRtcpSourceOriginAdapter::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    const auto origin = streamOrigin_.lock();
    if (!origin) {
        // Ends what the disposable guards now: nothing else will.
        disposable.reset();
        TAVRIN_DEBUG_ASSERT(false, "We should never not be able to lock the origin when add disposable is called.");
        return;
    }
    origin->AddDisposable(std::move(disposable));
}

}  // namespace webrtc
}  // namespace tavrin
