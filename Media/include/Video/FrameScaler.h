#pragma once

#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace memory {
class Buffer;
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Crops raw I420 frames around their centre and scales them (libyuv, box filter). Immutable: one
// instance serves every pipeline.
class FrameScaler final {
public:
    FrameScaler(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory) {}

    // The cropped and scaled frame, or the input itself (after a warning) when it cannot be scaled.
    std::shared_ptr<pipeline::Payload> ScaleFramePayload(const std::shared_ptr<pipeline::Payload>& payload,
                                                         const pipeline::video::Dimensions& crop,
                                                         const pipeline::video::Dimensions& target) const;

    // A new I420 frame laid out for target; empty when libyuv refuses, or when the frame is shorter
    // than its storage layout or its display rectangle does not fit its storage.
    boost::optional<std::shared_ptr<memory::Buffer>> TryScaleI420Frame(
        const std::shared_ptr<const memory::IBuffer>& frame, const pipeline::video::Dimensions& display,
        const pipeline::video::Dimensions& storage, const pipeline::video::Dimensions& crop,
        const pipeline::video::Dimensions& target) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
