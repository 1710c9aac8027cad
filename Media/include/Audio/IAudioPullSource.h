#pragma once

#include <cstddef>

namespace tavrin {
namespace media {
namespace audio {

// What the audio device's render cycle pulls PCM bytes from, on its real-time thread.
class IAudioPullSource {
public:
    virtual ~IAudioPullSource() = default;

    // Copies exactly numberOfBytes, or nothing and false when fewer are available.
    virtual bool TryCopyTo(void* destination, size_t numberOfBytes) = 0;
    virtual size_t GetNumberOfBytesAvailable() const = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
