#pragma once

#include "Sdk/Facade/TavrinStreamEndedReason.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Kovra/MediaStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinMediaStreamTrackWrapper;
class TavrinObservableMediaStreamEndedInfoWrapper;
class TavrinRendererOptions;
class TavrinRendererWrapper;

// A set of audio and video tracks: a subscription's, or the local camera's and microphone's.
class TavrinMediaStreamWrapper {
public:
    using Tracks = std::vector<std::shared_ptr<TavrinMediaStreamTrackWrapper>>;
    // The stream as a new wrapper (null for none), the reason, and its description (absent when not UTF-8).
    using StreamEndedCallback =
        std::function<void(const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStream, TavrinStreamEndedReason reason,
                           const TavrinString& reasonDescription)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinMediaStreamWrapper(std::shared_ptr<tavrin::kovra::MediaStream> mediaStream);

    void stop();
    // An empty function removes the earlier one.
    void setStreamEndedCallback(const StreamEndedCallback& callback);
    // Null when the stream makes no renderer.
    std::shared_ptr<TavrinRendererWrapper> createRenderer();
    // Absent options give the default renderer options.
    std::shared_ptr<TavrinRendererWrapper> createRenderer(const std::shared_ptr<TavrinRendererOptions>& options);
    Tracks getAudioTracks() const;
    Tracks getVideoTracks() const;
    Tracks getTracks() const;
    std::shared_ptr<TavrinObservableMediaStreamEndedInfoWrapper> getObservableEndedInfo() const;

    const std::shared_ptr<tavrin::kovra::MediaStream>* mediaStream() const { return &wrappedMediaStream_; }

private:
    const std::shared_ptr<tavrin::kovra::MediaStream> wrappedMediaStream_;
};

}  // namespace facade
}  // namespace tavrin
