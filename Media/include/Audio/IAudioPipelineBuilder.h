#pragma once

namespace tavrin {
namespace media {
namespace audio {

// Assembles a stream's audio pipeline.
class IAudioPipelineBuilder {
public:
    virtual ~IAudioPipelineBuilder() = default;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
