#include "Master/StreamStartingRtpMessageHandlerAdapter.h"

#include "Common/System/Checks.h"

#include <exception>

namespace tavrin {
namespace webrtc {
namespace master {

StreamStartingRtpMessageHandlerAdapter::StreamStartingRtpMessageHandlerAdapter(
    std::shared_ptr<protocol::rtp::IStreamStartingRtpMessageHandler> handler)
    : handler_(std::move(handler)) {
    TAVRIN_CHECK(handler_ != nullptr, "No stream-starting RTP message handler");
}

bool StreamStartingRtpMessageHandlerAdapter::TryAddIStream(
    const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source,
    std::unique_ptr<disposable::IDisposable>* registration) {
    try {
        return handler_->TryAddIStream(streamMedia, localMedia, remoteMedia, source, registration);
    } catch (const std::exception&) {
        return false;
    }
}

void StreamStartingRtpMessageHandlerAdapter::HandleRtpData(const std::shared_ptr<const memory::IBuffer>& data) {
    handler_->HandleRtpData(data);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
