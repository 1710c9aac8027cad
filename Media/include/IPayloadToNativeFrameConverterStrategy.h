#pragma once

#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

// Defined with the SDK's media types; only referred to here.
class NativeFrameHolder;

// Turns a pipeline payload into a native frame of the platform.
class IPayloadToNativeFrameConverterStrategy {
public:
    using NativeFrameCallback = std::function<void(const NativeFrameHolder& frame)>;

    virtual ~IPayloadToNativeFrameConverterStrategy() = default;

    // On success calls callback with the frame during the call and returns true; the frame is released
    // after the callback returns. False when the payload cannot be converted.
    virtual bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                         const NativeFrameCallback& callback) const = 0;
};

}  // namespace media
}  // namespace tavrin
