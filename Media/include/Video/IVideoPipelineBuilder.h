#pragma once

#include "Media/IPayloadPipelineBuilder.h"

#include <cstdint>

namespace tavrin {
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace video {

// Assembles a stream's video pipeline: the payload pipeline builder's settings, and how the video
// is decoded.
class IVideoPipelineBuilder : public IPayloadPipelineBuilder {
public:
    ~IVideoPipelineBuilder() override = default;

    virtual IVideoPipelineBuilder& WithHardwareAcceleratedDecodingMode(const HardwareAcceleratedDecodingMode& mode) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
