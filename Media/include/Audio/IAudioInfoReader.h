#pragma once

#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaProtocol.h"

#include <memory>

namespace tavrin {
namespace memory {
class DirectPointer;
}  // namespace memory
namespace media {
namespace audio {

// Reads channels, sample rate and samples out of one compressed audio packet.
class IAudioInfoReader {
public:
    virtual ~IAudioInfoReader() = default;

    virtual bool IsSupported(const pipeline::MediaProtocol& protocol) const = 0;
    // True with *info filled when all three can be read; *info is untouched otherwise.
    virtual bool TryGetAudioInfo(const std::shared_ptr<const memory::DirectPointer>& data,
                                 pipeline::audio::AudioPayloadInfo* info) const = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
