#pragma once

#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"
#include "Yuv420PlaneGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace video {

class IDrawingPrimitive;

// The frames of a synthetic video provider: I420, numbered from 0, frame n stamped with
// round(T0 + n x duration) where T0 is the steady clock at the first frame. The time base advances
// by the exact duration, so no rounding error accumulates and a receiver can regenerate frame n.
class SyntheticVideoFrameMaker final {
public:
    SyntheticVideoFrameMaker(const pipeline::video::Dimensions& dimensions,
                             const pipeline::MediaDurationRational& frameDuration,
                             const pipeline::PayloadIdentifier& identifier,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                             const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    // Draws the primitive into a new frame; animated primitives advance one step.
    std::shared_ptr<pipeline::Payload> MakeFrame(const IDrawingPrimitive& primitive);

    // Nearest whole microsecond, halves away from zero.
    static int64_t RoundToMicroseconds(const pipeline::MediaDurationRational& duration);

private:
    const pipeline::video::Dimensions dimensions_;
    const pipeline::MediaDurationRational frameDuration_;
    const int64_t roundedFrameDuration_;
    const Yuv420PlaneGeometry geometry_;
    const pipeline::PayloadIdentifier identifier_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;

    uint64_t frameCounter_ = 0;
    std::optional<pipeline::MediaDurationRational> timeBase_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
