#pragma once

namespace tavrin {
namespace media {

// Builds a render device.
class IRenderDeviceBuilder {
public:
    virtual ~IRenderDeviceBuilder() = default;
};

}  // namespace media
}  // namespace tavrin
