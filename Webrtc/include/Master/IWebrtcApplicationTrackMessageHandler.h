#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The reading end of one slave's application track: the packets carried in its messages become
// RTP and RTCP of in-process streams, one origin and subscription per master media section.
class IWebrtcApplicationTrackMessageHandler {
public:
    virtual ~IWebrtcApplicationTrackMessageHandler() = default;
    virtual bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                               const std::shared_ptr<IStreamOrigin>& origin,
                               const std::shared_ptr<IStreamSubscription>& subscription,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool FinishAddingIStreams() = 0;
    // The RTP payload of one application-track message, from the slave's peer.
    virtual void HandleMessage(const std::shared_ptr<const pipeline::Payload>& payload) = 0;
    virtual const std::vector<std::shared_ptr<IStreamSubscription>>& GetStreamSubscriptions() const = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
