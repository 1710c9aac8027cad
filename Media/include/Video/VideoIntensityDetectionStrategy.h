#pragma once

#include "Media/IIntensityDetectionStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {
// Measures how much the picture of video payloads is in motion.
class VideoIntensityDetectionStrategy final : public IIntensityDetectionStrategy {
public:
    explicit VideoIntensityDetectionStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
