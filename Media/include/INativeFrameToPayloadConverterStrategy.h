#pragma once

#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

class NativeFrameHolder;

// Turns a native frame of the platform into a pipeline payload.
class INativeFrameToPayloadConverterStrategy {
public:
    using PayloadHandler = std::function<void(const std::shared_ptr<const pipeline::Payload>& payload)>;

    virtual ~INativeFrameToPayloadConverterStrategy() = default;

    // Calls the handler once, during the call, with the new payload; false without calling it when the
    // frame cannot be converted.
    virtual bool TryConvertToPayload(const NativeFrameHolder& frame, const PayloadHandler& handler) const = 0;
};

}  // namespace media
}  // namespace tavrin
