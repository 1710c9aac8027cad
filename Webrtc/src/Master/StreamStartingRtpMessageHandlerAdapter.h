#pragma once

#include "Protocol/Rtp/IStreamStartingRtpMessageHandler.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandler.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The application track's RTP stream-starting handler over the protocol module's. A stream the
// protocol handler refuses by throwing (a payload type registered already) is refused with false.
class StreamStartingRtpMessageHandlerAdapter final : public IStreamStartingRtpMessageHandler {
public:
    explicit StreamStartingRtpMessageHandlerAdapter(
        std::shared_ptr<protocol::rtp::IStreamStartingRtpMessageHandler> handler);

    bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                       const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& data) override;

private:
    const std::shared_ptr<protocol::rtp::IStreamStartingRtpMessageHandler> handler_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
