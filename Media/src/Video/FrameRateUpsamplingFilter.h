#pragma once

#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Raises the frame rate of raw video: where the RTP time stamps leave a gap longer than one frame at
// the desired rate, copies of the previous frame (sharing its data) fill it, at most 20 per gap. The
// output is renumbered without gaps. With a frame duration of 0 (a desired or clock rate of 0)
// frames pass unchanged.
class FrameRateUpsamplingFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr uint64_t kMaxFillers = 20;

    FrameRateUpsamplingFilter(uint64_t desiredFrameRate, uint32_t clockRate, uint64_t frameDurationInTicks,
                              const std::shared_ptr<logging::Logger>& logger,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory)
        : desiredFrameRate_(desiredFrameRate),
          clockRate_(clockRate),
          frameDurationInTicks_(frameDurationInTicks),
          logger_(logger),
          payloadFactory_(payloadFactory) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const uint64_t desiredFrameRate_;
    const uint32_t clockRate_;
    const uint64_t frameDurationInTicks_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    boost::optional<std::shared_ptr<pipeline::Payload>> previous_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
