#pragma once

#include "Sdk/Facade/TavrinMediaTrackOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// What the application wants of the camera and microphone.
class TavrinUserMediaOptions {
public:
    const std::shared_ptr<TavrinMediaTrackOptions>& audio() const { return audio_; }
    const std::shared_ptr<TavrinMediaTrackOptions>& video() const { return video_; }

private:
    const std::shared_ptr<TavrinMediaTrackOptions> audio_ = std::make_shared<TavrinMediaTrackOptions>();
    const std::shared_ptr<TavrinMediaTrackOptions> video_ = std::make_shared<TavrinMediaTrackOptions>();
};

}  // namespace facade
}  // namespace tavrin
