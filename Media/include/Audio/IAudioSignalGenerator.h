#pragma once

#include <chrono>
#include <memory>

namespace tavrin {
namespace memory {
class IBuffer;
}  // namespace memory
namespace media {
namespace audio {

// Produces audio frame by frame: interleaved signed 16-bit PCM in native byte order.
class IAudioSignalGenerator {
public:
    virtual ~IAudioSignalGenerator() = default;

    // One frame as a new buffer; its duration goes to frameDuration when that is not null.
    virtual std::shared_ptr<const memory::IBuffer> GenerateFrame(std::chrono::microseconds* frameDuration) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
