#pragma once

#include "Media/DVR/ChunkReadyGate.h"
#include "Media/DVR/DvrConfiguration.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class IntervalExponentialMovingAverageFactory;
}  // namespace math
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {
// Builds the chunk ready gates of DVR segments.
class ChunkReadyGateBuilder final {
public:
    ChunkReadyGateBuilder(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
                              intervalExponentialMovingAverageFactory,
                          const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          observableFactory_(observableFactory),
          timeProvider_(timeProvider),
          intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
          logger_(logger) {}

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
    GetIntervalExponentialMovingAverageFactory() const {
        return intervalExponentialMovingAverageFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Required.
    ChunkReadyGateBuilder& WithDesiredSegmentDuration(
        const std::shared_ptr<ChunkReadyGate::DesiredDurationObservable>& desiredSegmentDuration);
    ChunkReadyGateBuilder& WithDvrConfiguration(const std::shared_ptr<const DvrConfiguration>& dvrConfiguration);
    // Overrides of the configuration's thresholds.
    ChunkReadyGateBuilder& WithMinimumChunkRetrievalRateForReady(const boost::optional<double>& rate);
    ChunkReadyGateBuilder& WithMinimumDurationToObserveBeforeReady(std::chrono::microseconds duration);
    ChunkReadyGateBuilder& WithMaximumDurationToObserveBeforeReady(std::chrono::microseconds duration);

    std::shared_ptr<ChunkReadyGate> Build() const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<ChunkReadyGate::DesiredDurationObservable> desiredSegmentDuration_;
    boost::optional<boost::optional<double>> minimumChunkRetrievalRateForReady_;
    boost::optional<std::chrono::microseconds> minimumDurationToObserveBeforeReady_;
    boost::optional<std::chrono::microseconds> maximumDurationToObserveBeforeReady_;
    std::shared_ptr<const DvrConfiguration> dvrConfiguration_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
