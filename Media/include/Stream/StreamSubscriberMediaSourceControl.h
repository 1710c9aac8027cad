#pragma once

#include "Media/IMediaSourceControl.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {

// The controls of a subscribed stream: recovering the signal asks the sender for a key frame of the
// stream's SSRC while the subscription exists; starting and stopping do nothing.
class StreamSubscriberMediaSourceControl final
    : public IMediaSourceControl,
      public std::enable_shared_from_this<StreamSubscriberMediaSourceControl> {
public:
    StreamSubscriberMediaSourceControl(protocol::sdp::SdpMediaSsrc ssrc,
                                       const std::weak_ptr<webrtc::IStreamSubscription>& subscription)
        : ssrc_(ssrc), subscription_(subscription) {}

    MediaStatus Start() override;
    MediaStatus Stop() override;
    void RecoverSignal() override;
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return shared_from_this(); }

private:
    const protocol::sdp::SdpMediaSsrc ssrc_;
    const std::weak_ptr<webrtc::IStreamSubscription> subscription_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
