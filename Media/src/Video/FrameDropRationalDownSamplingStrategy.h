#pragma once

#include "Media/IFrameRateConversionStrategy.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Of every numerator frames (counted by sequence number) the first denominator ones pass, renumbered
// without gaps: a ratio of 6/5 turns 30 frames per second into 25.
class FrameDropRationalDownSamplingStrategy final : public IFrameRateConversionStrategy {
public:
    FrameDropRationalDownSamplingStrategy(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                          const std::pair<uint64_t, uint64_t>& ratio)
        : payloadFactory_(payloadFactory),
          numerator_(static_cast<int64_t>(ratio.first)),
          denominator_(static_cast<int64_t>(ratio.second)) {}

    void Print(std::ostream* stream) const override;
    void ProcessFrame(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const int64_t numerator_;
    const int64_t denominator_;
    boost::optional<uint64_t> lastOutputSequenceNumber_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
