#pragma once

#include "Media/IIntensityDetectionStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// Measures how loud an audio payload is.
class AudioIntensityDetectionStrategy final : public IIntensityDetectionStrategy {
public:
    explicit AudioIntensityDetectionStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    // Least form: every payload counts as loud enough until the measurement is built.
    uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>&) const override { return 0; }

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
