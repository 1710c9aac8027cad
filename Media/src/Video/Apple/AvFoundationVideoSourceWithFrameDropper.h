#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace video {
class FrameDropFrameRateConversionStrategy;

namespace apple {
class AvFoundationVideoSource;

// The camera source and the frame dropper that brings its frames down to the requested rate; the
// controls and the facade are built around the pair.
struct AvFoundationVideoSourceWithFrameDropper {
    std::shared_ptr<AvFoundationVideoSource> source;
    std::shared_ptr<FrameDropFrameRateConversionStrategy> frameDropper;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
