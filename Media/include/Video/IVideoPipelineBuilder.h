#pragma once

namespace tavrin {
namespace media {
namespace video {

// Assembles a stream's video pipeline.
class IVideoPipelineBuilder {
public:
    virtual ~IVideoPipelineBuilder() = default;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
