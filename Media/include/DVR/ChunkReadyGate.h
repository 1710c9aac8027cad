#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Media/DVR/ChunkWithInfo.h"
#include "Media/MediaStatus.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>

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
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Decides when a DVR segment has retrieved enough to start playback: once enough media was observed,
// when chunks arrive fast enough, when the maximum was observed, or when what is observed lasts at
// least as long as retrieving the rest of the segment should take. Handlers run on the delivering
// threads under one recursive lock; readiness is published under it.
class ChunkReadyGate final : public system::IPrintable, public std::enable_shared_from_this<ChunkReadyGate> {
public:
    using DesiredDurationObservable =
        observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>;

    static std::shared_ptr<ChunkReadyGate> CreateChunkReadyGate(
        const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& retrievalRateAverage,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<double>& minimumChunkRetrievalRateForReady,
        std::chrono::microseconds minimumDurationToObserveBeforeReady,
        std::chrono::microseconds maximumDurationToObserveBeforeReady);

    ChunkReadyGate(const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
                   const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& retrievalRateAverage,
                   const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                   const std::shared_ptr<logging::Logger>& logger,
                   const boost::optional<double>& minimumChunkRetrievalRateForReady,
                   std::chrono::microseconds minimumDurationToObserveBeforeReady,
                   std::chrono::microseconds maximumDurationToObserveBeforeReady);
    ~ChunkReadyGate() override;

    void OnNextChunk(const ChunkWithInfo& chunkWithInfo);
    void Reset();
    // false while waiting, true once ready; a new subscriber first receives the current state.
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> GetIsReadyObservable() const;
    std::chrono::microseconds GetMaximumDurationToObserveBeforeReady() const {
        return maximumDurationToObserveBeforeReady_;
    }

    void OnDesiredSegmentDurationEvent(const boost::optional<std::chrono::microseconds>& duration);
    void OnDesiredSegmentDurationCompleted();
    void OnDesiredSegmentDurationError(const std::exception& exception);

    void Print(std::ostream* stream) const override;

private:
    void Initialize();
    bool EstimateAllowsReadiness(double averageRate) const;
    void BecomeReady();

    const std::shared_ptr<DesiredDurationObservable> desiredSegmentDurationObservable_;
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>> retrievalRateAverage_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const boost::optional<double> minimumChunkRetrievalRateForReady_;
    const std::chrono::microseconds minimumDurationToObserveBeforeReady_;
    const std::chrono::microseconds maximumDurationToObserveBeforeReady_;
    const std::shared_ptr<observable::ISubject<bool, MediaStatus>> isReadySubject_;
    std::atomic<int64_t> totalDurationOfChunksObservedWhileWaitingToBecomeReady_{0};
    std::unique_ptr<disposable::IDisposable> desiredSegmentDurationSubscription_;
    std::atomic<bool> isReady_{false};
    std::recursive_mutex mutex_;
    boost::optional<std::chrono::microseconds> desiredSegmentDuration_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
