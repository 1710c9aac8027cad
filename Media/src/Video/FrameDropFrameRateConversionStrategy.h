#pragma once

#include "Media/IFrameRateConversionStrategy.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Lowers a source's frame rate to an integer fraction of the incoming one by dropping frames, and
// renumbers what passes. A desired rate of 0 lets every frame pass.
class FrameDropFrameRateConversionStrategy final : public IFrameRateConversionStrategy {
public:
    FrameDropFrameRateConversionStrategy(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                         uint64_t desiredFramesPerSecond);

    void Print(std::ostream* stream) const override;
    // Replaces the desired frame interval (microseconds, 0 for none) while frames pass.
    void SetDesiredFrameDuration(int64_t microseconds) {
        desiredFrameDuration_.store(microseconds, std::memory_order_release);
    }
    int64_t GetDesiredFrameDuration() const { return desiredFrameDuration_.load(std::memory_order_acquire); }
    void ProcessFrame(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) override;

private:
    static constexpr int64_t kToleranceMicroseconds = 500;

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    std::atomic<int64_t> desiredFrameDuration_;
    boost::optional<uint64_t> lastOutputSequenceNumber_;
    uint64_t keepRatio_ = 1;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
