#pragma once

#include "Media/Audio/IAudioInfoReader.h"

#include <memory>

namespace tavrin {
namespace media {
namespace audio {

class OpusUtilities;

// The audio info of one Opus packet, read from its table-of-contents byte and frame count.
class OpusAudioInfoReader final : public IAudioInfoReader {
public:
    explicit OpusAudioInfoReader(const std::shared_ptr<OpusUtilities>& opusUtilities) : opusUtilities_(opusUtilities) {}

    bool IsSupported(const pipeline::MediaProtocol& protocol) const override;
    bool TryGetAudioInfo(const std::shared_ptr<const memory::DirectPointer>& data,
                         pipeline::audio::AudioPayloadInfo* info) const override;

private:
    const std::shared_ptr<OpusUtilities> opusUtilities_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
