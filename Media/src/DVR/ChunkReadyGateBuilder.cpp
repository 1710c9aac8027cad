#include "Media/DVR/ChunkReadyGateBuilder.h"

#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace dvr {

namespace {

constexpr double kChunkReadyGateBuilderWeightPerInterval = 0.5;
constexpr std::chrono::microseconds kChunkReadyGateBuilderInterval = std::chrono::seconds(1);

}  // namespace

ChunkReadyGateBuilder& ChunkReadyGateBuilder::WithDesiredSegmentDuration(
    const std::shared_ptr<ChunkReadyGate::DesiredDurationObservable>& desiredSegmentDuration) {
    desiredSegmentDuration_ = desiredSegmentDuration;
    return *this;
}

ChunkReadyGateBuilder& ChunkReadyGateBuilder::WithDvrConfiguration(
    const std::shared_ptr<const DvrConfiguration>& dvrConfiguration) {
    dvrConfiguration_ = dvrConfiguration;
    return *this;
}

ChunkReadyGateBuilder& ChunkReadyGateBuilder::WithMinimumChunkRetrievalRateForReady(
    const boost::optional<double>& rate) {
    minimumChunkRetrievalRateForReady_ = rate;
    return *this;
}

ChunkReadyGateBuilder& ChunkReadyGateBuilder::WithMinimumDurationToObserveBeforeReady(
    std::chrono::microseconds duration) {
    minimumDurationToObserveBeforeReady_ = duration;
    return *this;
}

ChunkReadyGateBuilder& ChunkReadyGateBuilder::WithMaximumDurationToObserveBeforeReady(
    std::chrono::microseconds duration) {
    maximumDurationToObserveBeforeReady_ = duration;
    return *this;
}

std::shared_ptr<ChunkReadyGate> ChunkReadyGateBuilder::Build() const {
    TAVRIN_CHECK(desiredSegmentDuration_, "A desiredSegmentDuration_ observable is required to build a ChunkReadyGate");
    TAVRIN_CHECK(dvrConfiguration_, "A dvrConfiguration_ is required to build a ChunkReadyGate");
    const auto average = intervalExponentialMovingAverageFactory_->CreateIntervalExponentialMovingAverage<double>(
        kChunkReadyGateBuilderWeightPerInterval, kChunkReadyGateBuilderInterval);
    return ChunkReadyGate::CreateChunkReadyGate(
        desiredSegmentDuration_, average, observableFactory_, disposableFactory_, timeProvider_, logger_,
        minimumChunkRetrievalRateForReady_.value_or(dvrConfiguration_->minimumChunkRetrievalRateForReady),
        minimumDurationToObserveBeforeReady_.value_or(dvrConfiguration_->minimumDurationToObserveBeforeReady),
        maximumDurationToObserveBeforeReady_.value_or(dvrConfiguration_->maximumDurationToObserveBeforeReady));
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
