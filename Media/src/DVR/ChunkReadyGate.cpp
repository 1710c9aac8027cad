#include "Media/DVR/ChunkReadyGate.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

constexpr double kChunkReadyGateRateOfInstantRetrieval = 100.0;

}  // namespace

std::shared_ptr<ChunkReadyGate> ChunkReadyGate::CreateChunkReadyGate(
    const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& retrievalRateAverage,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const boost::optional<double>& minimumChunkRetrievalRateForReady,
    std::chrono::microseconds minimumDurationToObserveBeforeReady,
    std::chrono::microseconds maximumDurationToObserveBeforeReady) {
    const auto gate = std::make_shared<ChunkReadyGate>(
        desiredSegmentDuration, retrievalRateAverage, observableFactory, disposableFactory, timeProvider, logger,
        minimumChunkRetrievalRateForReady, minimumDurationToObserveBeforeReady, maximumDurationToObserveBeforeReady);
    gate->Initialize();
    return gate;
}

ChunkReadyGate::ChunkReadyGate(
    const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& retrievalRateAverage,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const boost::optional<double>& minimumChunkRetrievalRateForReady,
    std::chrono::microseconds minimumDurationToObserveBeforeReady,
    std::chrono::microseconds maximumDurationToObserveBeforeReady)
    : desiredSegmentDurationObservable_(desiredSegmentDuration),
      retrievalRateAverage_(retrievalRateAverage),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      minimumChunkRetrievalRateForReady_(minimumChunkRetrievalRateForReady),
      minimumDurationToObserveBeforeReady_(minimumDurationToObserveBeforeReady),
      maximumDurationToObserveBeforeReady_(maximumDurationToObserveBeforeReady),
      isReadySubject_(observableFactory->CreateBehaviorSubject<bool, MediaStatus>(false)) {}

ChunkReadyGate::~ChunkReadyGate() {
    TAVRIN_LOG(logger_, Info) << *this << ": destroying";
    desiredSegmentDurationSubscription_.reset();
}

void ChunkReadyGate::Initialize() {
    auto subscription = desiredSegmentDurationObservable_->Subscribe(DesiredDurationObservable::SubscriberType(
        std::weak_ptr<ChunkReadyGate>(shared_from_this()), &ChunkReadyGate::OnDesiredSegmentDurationEvent,
        &ChunkReadyGate::OnDesiredSegmentDurationCompleted, &ChunkReadyGate::OnDesiredSegmentDurationError));
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    desiredSegmentDurationSubscription_ = std::move(subscription);
}

bool ChunkReadyGate::EstimateAllowsReadiness(double averageRate) const {
    const int64_t observed = totalDurationOfChunksObservedWhileWaitingToBecomeReady_.load();
    const int64_t remaining = desiredSegmentDuration_->count() - observed;
    if (remaining < 1) {
        return true;
    }
    const double estimate = static_cast<double>(remaining) * (1.0 / averageRate);
    const double rounded = std::round(estimate);
    int64_t estimated = std::numeric_limits<int64_t>::max();
    if (!(rounded < static_cast<double>(std::numeric_limits<int64_t>::max()))) {
        estimated = std::numeric_limits<int64_t>::max();
    } else if (rounded < static_cast<double>(std::numeric_limits<int64_t>::min())) {
        estimated = std::numeric_limits<int64_t>::min();
    } else {
        estimated = static_cast<int64_t>(rounded);
    }
    return observed >= estimated;
}

void ChunkReadyGate::BecomeReady() {
    if (!isReady_.exchange(true)) {
        isReadySubject_->OnNext(true);
    }
}

void ChunkReadyGate::OnNextChunk(const ChunkWithInfo& chunkWithInfo) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (isReady_.load() || !chunkWithInfo.chunk) {
        return;
    }
    const auto& chunk = *chunkWithInfo.chunk;
    TAVRIN_LOG(logger_, Debug)
        << *this << ": observing chunk while waiting to become ready. Current chunk with offset to start ["
        << chunk.GetOffsetToStart().count() << "us]";
    const int64_t total =
        totalDurationOfChunksObservedWhileWaitingToBecomeReady_.fetch_add(chunk.GetDuration().count()) +
        chunk.GetDuration().count();
    // Nothing follows the last chunk of the section: waiting for more to observe would wait for ever, as
    // when playing or seeking into the last few seconds of a recording.
    if (chunkWithInfo.isLastChunk) {
        TAVRIN_LOG(logger_, Info) << *this << ": allowing to become ready because the last chunk of the section ["
                                  << total << "us observed] has been received";
        TAVRIN_LOG(logger_, Info) << *this << ": becoming ready after receiving chunk event";
        BecomeReady();
        return;
    }
    if (total < minimumDurationToObserveBeforeReady_.count()) {
        return;
    }
    const double rate = chunkWithInfo.retrievalDuration.count() >= 1
                            ? (static_cast<double>(chunk.GetDuration().count()) / 1e6) /
                                  (static_cast<double>(chunkWithInfo.retrievalDuration.count()) / 1e6)
                            : kChunkReadyGateRateOfInstantRetrieval;
    const double average = retrievalRateAverage_->Add(rate, timeProvider_->GetSteadyClockTimePoint());
    if (minimumChunkRetrievalRateForReady_ && average >= *minimumChunkRetrievalRateForReady_) {
        TAVRIN_LOG(logger_, Info) << *this << ": allowing to become ready because current average retrieval rate ["
                                  << average << "] is large enough";
    } else if (total >= maximumDurationToObserveBeforeReady_.count()) {
        TAVRIN_LOG(logger_, Info) << *this << ": allowing to become ready because amount of observed chunks [" << total
                                  << "us] is large enough";
    } else if (desiredSegmentDuration_ && EstimateAllowsReadiness(average)) {
        TAVRIN_LOG(logger_, Info)
            << *this
            << ": allowing to become ready because estimated duration to download remaining chunks is small "
               "enough";
    } else {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": becoming ready after receiving chunk event";
    BecomeReady();
}

void ChunkReadyGate::OnDesiredSegmentDurationEvent(const boost::optional<std::chrono::microseconds>& duration) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    desiredSegmentDuration_ = duration;
    const auto average = retrievalRateAverage_->GetAverage();
    if (!duration || isReady_.load() || !average) {
        return;
    }
    if (EstimateAllowsReadiness(*average)) {
        TAVRIN_LOG(logger_, Info) << *this << ": becoming ready after receiving updated segment duration of ["
                                  << duration->count() << "us]";
        BecomeReady();
    }
}

void ChunkReadyGate::OnDesiredSegmentDurationCompleted() {}

void ChunkReadyGate::OnDesiredSegmentDurationError(const std::exception& exception) {
    TAVRIN_DEBUG_ASSERT(
        false, "Desired segment duration observable has failed with unexpected exception: " << exception.what());
    isReadySubject_->OnError(MediaStatus::Failed);
}

void ChunkReadyGate::Reset() {
    TAVRIN_LOG(logger_, Info) << *this << ": resetting";
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    retrievalRateAverage_->Reset();
    totalDurationOfChunksObservedWhileWaitingToBecomeReady_ = 0;
    isReady_ = false;
    isReadySubject_->OnNext(false);
}

std::shared_ptr<observable::IObservable<bool, MediaStatus>> ChunkReadyGate::GetIsReadyObservable() const {
    return isReadySubject_;
}

void ChunkReadyGate::Print(std::ostream* stream) const {
    *stream << "ChunkReadyGate[this=" << static_cast<const void*>(this) << ", isReady=" << (isReady_.load() ? 1 : 0)
            << ", minimumChunkRetrievalRateForReady=";
    if (minimumChunkRetrievalRateForReady_) {
        *stream << *minimumChunkRetrievalRateForReady_;
    } else {
        *stream << "N/A";
    }
    *stream << ", minimumDurationToObserveBeforeReady=" << minimumDurationToObserveBeforeReady_.count() << "us"
            << ", maximumDurationToObserveBeforeReady=" << maximumDurationToObserveBeforeReady_.count() << "us"
            << ", totalDurationOfChunksObservedWhileWaitingToBecomeReady="
            << totalDurationOfChunksObservedWhileWaitingToBecomeReady_.load() << "us]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
