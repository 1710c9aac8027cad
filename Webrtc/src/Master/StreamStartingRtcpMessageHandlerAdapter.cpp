#include "Master/StreamStartingRtcpMessageHandlerAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {
namespace master {

StreamStartingRtcpMessageHandlerAdapter::StreamStartingRtcpMessageHandlerAdapter(
    std::shared_ptr<protocol::rtcp::IStreamStartingRtcpMessageHandler> handler)
    : handler_(std::move(handler)) {
    TAVRIN_CHECK(handler_ != nullptr, "No stream-starting RTCP message handler");
}

void StreamStartingRtcpMessageHandlerAdapter::HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) {
    handler_->HandleRtcpData(data);
}

bool StreamStartingRtcpMessageHandlerAdapter::TryAddIStream(
    const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
    const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
    const std::shared_ptr<protocol::sdp::SdpMedia>& media, std::unique_ptr<disposable::IDisposable>* registration) {
    return handler_->TryAddIStream(ssrcs, origin, media, registration);
}

bool StreamStartingRtcpMessageHandlerAdapter::TryAddIStream(
    const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
    const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& media, std::unique_ptr<disposable::IDisposable>* registration) {
    return handler_->TryAddIStream(ssrcs, subscription, media, registration);
}

bool StreamStartingRtcpMessageHandlerAdapter::FinishAddingIStreams() {
    return handler_->FinishAddingIStreams();
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
