#pragma once

#include "Media/IIntensityDetectionStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

// Measures how much picture a raw 4:2:0 frame holds from the mean of its luma plane: black frames are
// very quiet, nearly black ones quiet. Bad input counts as picture present.
class VideoIntensityDetectionStrategy final : public IIntensityDetectionStrategy {
public:
    static constexpr double kVeryQuietBelow = 16.5;
    static constexpr double kQuietBelow = 22.15;

    explicit VideoIntensityDetectionStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>& payload) const override;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
