#pragma once

namespace tavrin {
namespace media {
namespace audio {

// Makes generators of audio signals.
class IAudioSignalGeneratorFactory {
public:
    virtual ~IAudioSignalGeneratorFactory() = default;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
