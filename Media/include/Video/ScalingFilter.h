#pragma once

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class ColorSpaceConversionFilter;
class FrameScaler;

// Brings every raw frame to I420, cuts it to the aspect ratio around its centre and scales it so its
// shorter side has the configured length. Never drops a frame: one it cannot scale passes unscaled.
class ScalingFilter final : public pipeline::ISharedPayloadFilter {
public:
    ScalingFilter(const std::shared_ptr<logging::Logger>& logger,
                  const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                  const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                  const std::shared_ptr<const FrameScaler>& frameScaler,
                  const std::shared_ptr<const ColorSpaceConversionFilter>& colorSpaceConversionFilter,
                  uint64_t resolution, const boost::optional<pipeline::video::Dimensions>& aspectRatio);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    // The centred crop with the target aspect ratio, and the scaled size, for a picture of the given size.
    pipeline::video::Dimensions CalculateCrop(const pipeline::video::Dimensions& picture) const;
    pipeline::video::Dimensions CalculateTarget(const pipeline::video::Dimensions& picture) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const FrameScaler> frameScaler_;
    const std::shared_ptr<const ColorSpaceConversionFilter> colorSpaceConversionFilter_;
    const uint64_t resolution_;
    const boost::optional<pipeline::video::Dimensions> aspectRatio_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
