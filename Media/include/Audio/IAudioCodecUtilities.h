#pragma once

#include "Pipeline/Audio/AudioChannels.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace memory {
class Buffer;
}  // namespace memory
namespace media {
namespace audio {

// What a codec's filters need to know beyond the codec library's calls.
class IAudioCodecUtilities {
public:
    virtual ~IAudioCodecUtilities() = default;

    // The codec library's text for one of its error codes.
    virtual std::string FormatErrorCode(int errorCode) const = 0;
    // The codec's identification header for a stream of that rate (Hz) and layout.
    virtual std::shared_ptr<memory::Buffer> GenerateCodecHeader(
        const uint64_t& sampleRate, const pipeline::audio::AudioChannels& channels) const = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
