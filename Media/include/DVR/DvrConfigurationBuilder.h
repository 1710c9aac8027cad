#pragma once

#include "Media/DVR/DvrConfiguration.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace dvr {

// Derives a configuration from a base by overriding single fields. A customised read-ahead table
// replaces the base's as a whole and must set the maximum.
class DvrConfigurationBuilder final {
public:
    explicit DvrConfigurationBuilder(const std::shared_ptr<const DvrConfiguration>& base);

    DvrConfigurationBuilder& WithMinimumChunkRetrievalRateForReady(const boost::optional<double>& rate);
    DvrConfigurationBuilder& WithMinimumDurationToObserveBeforeReady(std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithMaximumDurationToObserveBeforeReady(std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithReadAheadWindowDuration(uint64_t averageBandwidth, std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithMaximumReadAheadWindowDuration(std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithSeekBandwidthLimitation(const boost::optional<uint64_t>& limitation);
    DvrConfigurationBuilder& WithMinimumChunkQueueSizeToTriggerRefetching(std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithMinimumChunkQueueSizeToContinueRefetching(std::chrono::microseconds duration);
    DvrConfigurationBuilder& WithRefetchingEnabled(bool enabled);
    DvrConfigurationBuilder& WithSupportPlaybackWhileBackgrounded(bool supported);
    DvrConfigurationBuilder& WithHardwareAcceleratedDecodingMode(HardwareAcceleratedDecodingMode mode);

    std::shared_ptr<const DvrConfiguration> BuildDvrConfiguration() const;

private:
    const std::shared_ptr<const DvrConfiguration> base_;
    boost::optional<boost::optional<double>> minimumChunkRetrievalRateForReady_;
    boost::optional<std::chrono::microseconds> minimumDurationToObserveBeforeReady_;
    boost::optional<std::chrono::microseconds> maximumDurationToObserveBeforeReady_;
    boost::optional<DvrConfiguration::ReadAheadTable> averageBandwidthToReadAheadWindowDuration_;
    boost::optional<boost::optional<uint64_t>> seekBandwidthLimitation_;
    boost::optional<std::chrono::microseconds> minimumChunkQueueSizeToTriggerRefetching_;
    boost::optional<std::chrono::microseconds> minimumChunkQueueSizeToContinueRefetching_;
    boost::optional<bool> refetchingEnabled_;
    boost::optional<bool> supportPlaybackWhileBackgrounded_;
    boost::optional<HardwareAcceleratedDecodingMode> hardwareAcceleratedDecodingMode_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
