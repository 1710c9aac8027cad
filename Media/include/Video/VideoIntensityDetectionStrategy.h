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

    // Least form: every payload counts as loud enough until the measurement is built.
    uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>&) const override { return 0; }

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
