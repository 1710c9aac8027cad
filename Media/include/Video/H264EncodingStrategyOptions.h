#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// What the software H.264 encoder is set up with.
class H264EncodingStrategyOptions final : public system::IPrintable {
public:
    pipeline::video::Dimensions dimensions;
    // Width-to-height pair; (0, 0) when none is wanted.
    pipeline::video::Dimensions aspectRatio;
    // The picture actually encoded: dimensions cut to the aspect ratio.
    pipeline::video::Dimensions dimensionsWithAspectRatio;
    system::BitsPerSecond targetBitRate;
    uint64_t framesPerSecond = 0;
    // OpenH264's video format of the raw pictures: I420 (23), YV12 (24) or NV12 (26).
    int32_t videoFormat = 23;

    void Print(std::ostream* stream) const override {
        *stream << "H264EncodingStrategyOptions[dimensions=" << dimensions << ", aspectRatio=" << aspectRatio
                << ", dimensionsWithAspectRatio=" << dimensionsWithAspectRatio << "]";
    }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
