#pragma once

#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// Makes generators of the audio test signal of synthetic sources.
class AudioTestSignalGeneratorFactory final : public IAudioSignalGeneratorFactory {
public:
    explicit AudioTestSignalGeneratorFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
