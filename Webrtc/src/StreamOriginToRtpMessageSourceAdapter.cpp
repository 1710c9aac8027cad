#include "Webrtc/StreamOriginToRtpMessageSourceAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

namespace {

protocol::rtp::StreamIdentifier IdentifierOf(const std::weak_ptr<IStreamOrigin>& streamOrigin) {
    const auto origin = streamOrigin.lock();
    TAVRIN_CHECK(origin, "An RTP message source needs a live stream origin");
    return origin->GetStreamId();
}

}  // namespace

StreamOriginToRtpMessageSourceAdapter::StreamOriginToRtpMessageSourceAdapter(
    const std::weak_ptr<IStreamOrigin>& streamOrigin)
    : streamOrigin_(streamOrigin), identifier_(IdentifierOf(streamOrigin)) {}

void StreamOriginToRtpMessageSourceAdapter::Print(std::ostream* stream) const {
    *stream << "StreamOriginToRtpMessageSourceAdapter[streamId=" << identifier_ << "]";
}

void StreamOriginToRtpMessageSourceAdapter::PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishRtpMessage(payload);
    }
}

void StreamOriginToRtpMessageSourceAdapter::PublishNack(const protocol::rtp::Nack& nack) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishNack(nack);
    }
}

void StreamOriginToRtpMessageSourceAdapter::PublishNewFrame(const protocol::rtp::NewFrame& newFrame) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishNewFrame(newFrame);
    }
}

}  // namespace webrtc
}  // namespace tavrin
