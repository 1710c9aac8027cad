#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace kovra {

class MediaStream;
class MediaStreamTrack;
struct UserMediaOptions;

// The local camera and microphone.
class UserMediaStream {
public:
    using LastVideoFrameCapturedReceivedCallback =
        std::function<void(const std::shared_ptr<UserMediaStream>& userMediaStream, void* nativeVideoFrame)>;
    using FrameReadyForProcessingCallback = std::function<void(const FrameNotification& frameNotification)>;

    virtual ~UserMediaStream() = default;

    virtual common::RequestStatus ApplyOptions(const UserMediaOptions& options) = 0;
    // Null when the stream has no media stream.
    virtual std::shared_ptr<MediaStream> GetMediaStream() const = 0;
    virtual void SetLastVideoFrameCapturedReceivedCallback(const LastVideoFrameCapturedReceivedCallback& callback) = 0;
    virtual void SetFrameReadyCallback(const std::shared_ptr<MediaStreamTrack>& trackToReceiveFramesFrom,
                                       const FrameReadyForProcessingCallback& callback) = 0;
    virtual void RequestLastVideoFrameCaptured() = 0;
};

}  // namespace kovra
}  // namespace tavrin
