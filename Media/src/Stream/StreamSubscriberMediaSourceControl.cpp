/*
 * Recovers a lost signal by asking the stream's subscription for a key frame of its SSRC, while
 * starting and stopping need no work. The subscription is held weakly, so once it is gone recovery
 * does nothing.
 */
#include "Media/Stream/StreamSubscriberMediaSourceControl.h"

#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {

MediaStatus StreamSubscriberMediaSourceControl::Start() {
    return static_cast<MediaStatus>(0);
}

MediaStatus StreamSubscriberMediaSourceControl::Stop() {
    return static_cast<MediaStatus>(0);
}

void StreamSubscriberMediaSourceControl::RecoverSignal() {
    if (const auto subscription = subscription_.lock()) {
        protocol::rtcp::KeyFrameRequest request;
        request.MediaSsrc = ssrc_;
        subscription->PublishKeyFrameRequest(request);
    }
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
