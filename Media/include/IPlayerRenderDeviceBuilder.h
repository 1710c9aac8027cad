#pragma once

namespace tavrin {
namespace media {

// Builds the render device that plays a streaming media stream.
class IPlayerRenderDeviceBuilder {
public:
    virtual ~IPlayerRenderDeviceBuilder() = default;
};

}  // namespace media
}  // namespace tavrin
