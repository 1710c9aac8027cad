#pragma once

#include "Media/Video/YuvDimensions.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
class DirectPointer;
}  // namespace memory
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace video {

// A frame's plane layout bound to the memory that holds it. Copies share the memory; writing
// through it changes the frame it was made from.
struct YuvData {
    // An I420 frame of the given size, in frameMemory when it is large enough, else in new memory.
    YuvData(const pipeline::video::Dimensions& dimensions, const std::shared_ptr<memory::BufferFactory>& bufferFactory,
            const std::shared_ptr<const memory::DirectPointer>& frameMemory);
    // A view of a raw planar video payload, laid out for its storage dimensions.
    YuvData(const std::shared_ptr<pipeline::Payload>& payload,
            const std::shared_ptr<memory::BufferFactory>& bufferFactory);

    YuvDimensions planeDimensions;
    // The visible picture, which may be smaller than the stored layout.
    pipeline::video::Dimensions dimensions;
    pipeline::MediaProtocol mediaProtocol;
    std::shared_ptr<const memory::DirectPointer> directPointer;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
