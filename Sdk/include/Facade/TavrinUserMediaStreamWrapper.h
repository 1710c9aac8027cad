#pragma once

#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinFrameNotificationWrapper;
class TavrinMediaStreamTrackWrapper;
class TavrinMediaStreamWrapper;
class TavrinUserMediaOptions;

// The local camera and microphone, once obtained.
class TavrinUserMediaStreamWrapper {
public:
    using FrameReadyCallback =
        std::function<void(const std::shared_ptr<TavrinFrameNotificationWrapper>& frameNotification)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinUserMediaStreamWrapper(std::shared_ptr<tavrin::kovra::UserMediaStream> userMediaStream);

    // Blocks until the sources applied or refused the options; absent options give 400.
    TavrinRequestStatus applyOptions(const std::shared_ptr<TavrinUserMediaOptions>& options);
    // An absent track throws the invalid-argument exception; an empty function removes the track's
    // registration. Runs on the thread that captures the track's frames, once per frame.
    void setFrameReadyCallback(const std::shared_ptr<TavrinMediaStreamTrackWrapper>& trackToReceiveFramesFrom,
                               const FrameReadyCallback& callback);
    // Null once the local stream is gone.
    std::shared_ptr<TavrinMediaStreamWrapper> getMediaStream() const;

    const std::shared_ptr<tavrin::kovra::UserMediaStream>* userMediaStream() const { return &wrappedUserMediaStream_; }

private:
    const std::shared_ptr<tavrin::kovra::UserMediaStream> wrappedUserMediaStream_;
};

}  // namespace facade
}  // namespace tavrin
