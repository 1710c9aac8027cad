#pragma once

namespace tavrin {
namespace media {
namespace video {

// Builds the device that shows decoded video.
class IVideoRenderDeviceBuilder {
public:
    virtual ~IVideoRenderDeviceBuilder() = default;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
