#pragma once

#include "Media/IGapHandlingStrategy.h"
#include "Media/IGapHandlingStrategyFactory.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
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
namespace audio {

class IAudioSignalGeneratorFactory;

// Fills a gap in media time between one audio payload's end and the next one's start with generated
// audio ahead of the later payload, unless the gap is within the largest one to ignore, shorter than
// the smallest whole-microsecond block of samples, or larger than the largest fillable one (warned).
// Both limits follow their observables. Audio of no duration is swallowed.
class ZeroFillGapHandlingStrategy final : public IGapHandlingStrategy {
public:
    using DurationObservable = IGapHandlingStrategyFactory::DurationObservable;

    ZeroFillGapHandlingStrategy(const std::shared_ptr<DurationObservable>& maxGapToIgnore,
                                const std::shared_ptr<DurationObservable>& maxFillableGapSize,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
                                const std::shared_ptr<logging::Logger>& logger);
    ~ZeroFillGapHandlingStrategy() override;

    void HandleGap(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) override;
    void Print(std::ostream* stream) const override;

private:
    std::shared_ptr<pipeline::Payload> Stretched(const std::shared_ptr<pipeline::Payload>& payload,
                                                 const std::chrono::microseconds& gap) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> signalGeneratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<pipeline::Payload::TimeStamp> currentEnd_;
    std::atomic<int64_t> maxGapToIgnore_{0};
    std::atomic<int64_t> maxFillableGapSize_{0};
    std::unique_ptr<disposable::IDisposable> maxGapToIgnoreSubscription_;
    std::unique_ptr<disposable::IDisposable> maxFillableGapSizeSubscription_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
