#pragma once

#include "Pipeline/MediaProtocol.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

class NativeFrameHolder;

// Turns a pipeline payload into a native frame of the platform.
class IPayloadToNativeFrameConverterStrategy {
public:
    using NativeFrameHandler = std::function<void(const NativeFrameHolder& frame)>;

    virtual ~IPayloadToNativeFrameConverterStrategy() = default;

    // Calls the handler once, during the call, with the frame, valid while the handler runs; false without
    // calling it when the payload cannot be converted.
    virtual bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                         const NativeFrameHandler& handler) = 0;
    // The same, producing a frame in the desired raw format; this form ignores the format.
    virtual bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                         const pipeline::MediaProtocol& /*desiredFormat*/,
                                         const NativeFrameHandler& handler) {
        return TryConvertToNativeFrame(payload, handler);
    }
};

}  // namespace media
}  // namespace tavrin
