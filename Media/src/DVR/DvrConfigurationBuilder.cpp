/*
 * Collects changes to an existing configuration and produces a new one, leaving the base
 * untouched. Each setter stores its value and returns the builder, so calls can be chained in any
 * order. BuildDvrConfiguration then takes the stored value where there is one and the base's value
 * elsewhere. The read-ahead table is replaced as a whole, not merged with the base's rows.
 */
#include "Media/DVR/DvrConfigurationBuilder.h"

#include "Common/System/Checks.h"

#include <limits>

namespace tavrin {
namespace media {
namespace dvr {

DvrConfigurationBuilder::DvrConfigurationBuilder(const std::shared_ptr<const DvrConfiguration>& base) : base_(base) {
    // Checked here because BuildDvrConfiguration dereferences the base without testing it again.
    TAVRIN_CHECK(base_, "A base configuration is required to build a DvrConfiguration");
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMinimumChunkRetrievalRateForReady(
    const boost::optional<double>& rate) {
    minimumChunkRetrievalRateForReady_ = rate;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMinimumDurationToObserveBeforeReady(
    std::chrono::microseconds duration) {
    minimumDurationToObserveBeforeReady_ = duration;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMaximumDurationToObserveBeforeReady(
    std::chrono::microseconds duration) {
    maximumDurationToObserveBeforeReady_ = duration;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithReadAheadWindowDuration(uint64_t averageBandwidth,
                                                                              std::chrono::microseconds duration) {
    // The first call starts an empty table, so from then on no row of the base is used. A repeated
    // bandwidth overwrites the earlier duration.
    if (!averageBandwidthToReadAheadWindowDuration_) {
        averageBandwidthToReadAheadWindowDuration_.emplace();
    }
    (*averageBandwidthToReadAheadWindowDuration_)[averageBandwidth] = duration;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMaximumReadAheadWindowDuration(
    std::chrono::microseconds duration) {
    // Uses the largest uint64_t as key, the same one BuildDvrConfiguration looks for, so this call
    // is what completes a custom table.
    return WithReadAheadWindowDuration(std::numeric_limits<uint64_t>::max(), duration);
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithSeekBandwidthLimitation(
    const boost::optional<uint64_t>& limitation) {
    seekBandwidthLimitation_ = limitation;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMinimumChunkQueueSizeToTriggerRefetching(
    std::chrono::microseconds duration) {
    minimumChunkQueueSizeToTriggerRefetching_ = duration;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithMinimumChunkQueueSizeToContinueRefetching(
    std::chrono::microseconds duration) {
    minimumChunkQueueSizeToContinueRefetching_ = duration;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithRefetchingEnabled(bool enabled) {
    refetchingEnabled_ = enabled;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithSupportPlaybackWhileBackgrounded(bool supported) {
    supportPlaybackWhileBackgrounded_ = supported;
    return *this;
}

DvrConfigurationBuilder& DvrConfigurationBuilder::WithHardwareAcceleratedDecodingMode(
    HardwareAcceleratedDecodingMode mode) {
    hardwareAcceleratedDecodingMode_ = mode;
    return *this;
}

std::shared_ptr<const DvrConfiguration> DvrConfigurationBuilder::BuildDvrConfiguration() const {
    // A custom table must cover every bandwidth. A single row of 800000 with 20 seconds fails
    // here; adding a maximum of 45 seconds passes, and then 600000 gives 20 seconds and 900000
    // gives 45.
    TAVRIN_CHECK(!averageBandwidthToReadAheadWindowDuration_ ||
                     averageBandwidthToReadAheadWindowDuration_->count(std::numeric_limits<uint64_t>::max()) > 0,
                 "When customizing read-ahead window durations, then the maximum must be set. Make sure you call "
                 "`WithMaximumReadAheadWindowDuration`");
    const auto& base = *base_;
    // Each call makes a separate object, so the builder can be changed and built again without
    // affecting earlier results. A base value of none is carried over when its setter was not
    // called: a base without a retrieval rate gives a result without one.
    return std::make_shared<const DvrConfiguration>(
        minimumChunkRetrievalRateForReady_.value_or(base.minimumChunkRetrievalRateForReady),
        minimumDurationToObserveBeforeReady_.value_or(base.minimumDurationToObserveBeforeReady),
        maximumDurationToObserveBeforeReady_.value_or(base.maximumDurationToObserveBeforeReady),
        averageBandwidthToReadAheadWindowDuration_.value_or(base.averageBandwidthToReadAheadWindowDuration),
        seekBandwidthLimitation_.value_or(base.seekBandwidthLimitation),
        minimumChunkQueueSizeToTriggerRefetching_.value_or(base.minimumChunkQueueSizeToTriggerRefetching),
        minimumChunkQueueSizeToContinueRefetching_.value_or(base.minimumChunkQueueSizeToContinueRefetching),
        refetchingEnabled_.value_or(base.refetchingEnabled),
        supportPlaybackWhileBackgrounded_.value_or(base.supportPlaybackWhileBackgrounded),
        hardwareAcceleratedDecodingMode_.value_or(base.hardwareAcceleratedDecodingMode));
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
