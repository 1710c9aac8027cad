#pragma once

namespace tavrin {
namespace media {

// Turns a pipeline payload into a native frame of the platform.
class IPayloadToNativeFrameConverterStrategy {
public:
    virtual ~IPayloadToNativeFrameConverterStrategy() = default;
};

}  // namespace media
}  // namespace tavrin
