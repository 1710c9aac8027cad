#pragma once

#include "Protocol/Rtcp/IStreamStartingRtcpMessageHandler.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandler.h"

#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The application track's RTCP stream-starting handler over the protocol module's.
class StreamStartingRtcpMessageHandlerAdapter final : public IStreamStartingRtcpMessageHandler {
public:
    explicit StreamStartingRtcpMessageHandlerAdapter(
        std::shared_ptr<protocol::rtcp::IStreamStartingRtcpMessageHandler> handler);

    void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) override;
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    bool FinishAddingIStreams() override;
    void Print(std::ostream* stream) const override { handler_->Print(stream); }

private:
    const std::shared_ptr<protocol::rtcp::IStreamStartingRtcpMessageHandler> handler_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
