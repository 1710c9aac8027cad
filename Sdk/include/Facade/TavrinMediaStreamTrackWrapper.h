#pragma once

#include "Sdk/Kovra/MediaStreamTrack.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinDisposableWrapper;

// One audio or video track of a media stream.
class TavrinMediaStreamTrackWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinMediaStreamTrackWrapper(std::shared_ptr<tavrin::kovra::MediaStreamTrack> mediaStreamTrack);

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The limit lasts as long as the returned object.
    std::shared_ptr<TavrinDisposableWrapper> limitBandwidth(uint64_t bitsPerSecond);

    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>* mediaStreamTrack() const {
        return &wrappedMediaStreamTrack_;
    }

private:
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack> wrappedMediaStreamTrack_;
};

}  // namespace facade
}  // namespace tavrin
