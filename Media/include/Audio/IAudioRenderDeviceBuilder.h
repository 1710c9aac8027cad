#pragma once

namespace tavrin {
namespace media {
namespace audio {

// Builds the device that plays decoded audio.
class IAudioRenderDeviceBuilder {
public:
    virtual ~IAudioRenderDeviceBuilder() = default;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
