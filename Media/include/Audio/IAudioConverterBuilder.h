#pragma once

namespace tavrin {
namespace media {
namespace audio {

// Builds converters (resamplers) of audio between sample rates, channel layouts and sample formats.
class IAudioConverterBuilder {
public:
    virtual ~IAudioConverterBuilder() = default;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
