#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/IBuffer.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The RTP side of the stream-starting message handlers as the application track uses it: streams
// registered by their media sections, packets fed in whole and delivered to the stream whose
// section lists their payload type. Confined to one thread.
class IStreamStartingRtpMessageHandler {
public:
    virtual ~IStreamStartingRtpMessageHandler() = default;
    // False when neither section gives the stream an SSRC; *registration removes the stream again.
    virtual bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                               const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>& source,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& data) = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
