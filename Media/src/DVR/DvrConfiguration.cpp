/*
 * Holds the tuning values for playback of recorded media, with one shared default set for live and
 * one for on-demand content. GetDefaultForDvrType hands out these shared objects, which are const
 * and so can serve many users at once. The read-ahead table, keyed by bandwidth, is the one part
 * with logic: GetReadAheadWindowDuration turns a measured bandwidth into a window length. Print
 * writes the values for logs.
 */
#include "Media/DVR/DvrConfiguration.h"

#include "Common/System/Checks.h"

#include <limits>
#include <utility>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

constexpr uint64_t kDvrConfigurationLargestBandwidth = std::numeric_limits<uint64_t>::max();

// Each key is the highest bandwidth its row covers, so the rows need no lower bounds. The last key
// is the largest uint64_t, which makes the table cover any bandwidth a caller can pass.
DvrConfiguration::ReadAheadTable DvrConfigurationDefaultReadAhead() {
    return {{500000, std::chrono::seconds(25)},
            {750000, std::chrono::seconds(30)},
            {1000000, std::chrono::seconds(35)},
            {kDvrConfigurationLargestBandwidth, std::chrono::seconds(40)}};
}

// The media enumeration's names, written here: its printer lives above this module.
void DvrConfigurationPrintDecodingMode(std::ostream* stream, HardwareAcceleratedDecodingMode mode) {
    // Switching on the number rather than the enumerators lets a value outside the three known
    // ones reach the default branch, where it is printed with its number instead of being lost.
    switch (static_cast<int32_t>(mode)) {
        case 0:
            *stream << "Automatic";
            return;
        case 1:
            *stream << "On";
            return;
        case 2:
            *stream << "Off";
            return;
        default:
            *stream << "[Unknown tavrin::media::HardwareAcceleratedDecodingMode=" << static_cast<int32_t>(mode) << "]";
    }
}

// Built during static initialisation. Readiness is observed for 4 to 15 seconds here, with a
// minimum retrieval rate of 4.0.
const std::shared_ptr<const DvrConfiguration> kDvrConfigurationLive = std::make_shared<const DvrConfiguration>(
    4.0, std::chrono::seconds(4), std::chrono::seconds(15), DvrConfigurationDefaultReadAhead(), 1000000,
    std::chrono::seconds(20), std::chrono::seconds(12), true, true, static_cast<HardwareAcceleratedDecodingMode>(0));

// Differs from the live set in three places: there is no minimum retrieval rate, both observation
// limits are 10 seconds, and the seek bandwidth limit is 600000 instead of 1000000.
const std::shared_ptr<const DvrConfiguration> kDvrConfigurationVod = std::make_shared<const DvrConfiguration>(
    boost::none, std::chrono::seconds(10), std::chrono::seconds(10), DvrConfigurationDefaultReadAhead(), 600000,
    std::chrono::seconds(20), std::chrono::seconds(12), true, true, static_cast<HardwareAcceleratedDecodingMode>(0));

}  // namespace

DvrConfiguration::DvrConfiguration(boost::optional<double> minimumChunkRetrievalRateForReady,
                                   std::chrono::microseconds minimumDurationToObserveBeforeReady,
                                   std::chrono::microseconds maximumDurationToObserveBeforeReady,
                                   ReadAheadTable averageBandwidthToReadAheadWindowDuration,
                                   boost::optional<uint64_t> seekBandwidthLimitation,
                                   std::chrono::microseconds minimumChunkQueueSizeToTriggerRefetching,
                                   std::chrono::microseconds minimumChunkQueueSizeToContinueRefetching,
                                   bool refetchingEnabled, bool supportPlaybackWhileBackgrounded,
                                   HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode)
    : minimumChunkRetrievalRateForReady(minimumChunkRetrievalRateForReady),
      minimumDurationToObserveBeforeReady(minimumDurationToObserveBeforeReady),
      maximumDurationToObserveBeforeReady(maximumDurationToObserveBeforeReady),
      averageBandwidthToReadAheadWindowDuration(std::move(averageBandwidthToReadAheadWindowDuration)),
      seekBandwidthLimitation(seekBandwidthLimitation),
      minimumChunkQueueSizeToTriggerRefetching(minimumChunkQueueSizeToTriggerRefetching),
      minimumChunkQueueSizeToContinueRefetching(minimumChunkQueueSizeToContinueRefetching),
      refetchingEnabled(refetchingEnabled),
      supportPlaybackWhileBackgrounded(supportPlaybackWhileBackgrounded),
      hardwareAcceleratedDecodingMode(hardwareAcceleratedDecodingMode) {}

const std::shared_ptr<const DvrConfiguration>& DvrConfiguration::GetDefaultForDvrType(const DvrType& type) {
    switch (type) {
        case DvrType::live:
            return kDvrConfigurationLive;
        case DvrType::vod:
            return kDvrConfigurationVod;
    }
    // Reached when the type matches no enumerator above. No return follows, so the macro has to
    // leave the function itself.
    TAVRIN_FAIL("Unknown DVR type [" << type << "]");
}

std::chrono::microseconds DvrConfiguration::GetReadAheadWindowDuration(
    const boost::optional<uint64_t>& averageBandwidth) const {
    // An empty table gives a zero window. The check must come first, because rbegin below may not
    // be dereferenced on an empty map.
    if (averageBandwidthToReadAheadWindowDuration.empty()) {
        return std::chrono::microseconds(0);
    }
    // With no bandwidth measured yet, the row with the highest key is used, which is 40 seconds in
    // the default table.
    if (!averageBandwidth) {
        return averageBandwidthToReadAheadWindowDuration.rbegin()->second;
    }
    // Finds the first key that is not below the bandwidth. In the default table 500000 matches its
    // own row and gives 25 seconds, 600000 moves up to the 750000 row and gives 30, and 1000001
    // falls to the last row and gives 40. The end case arises for a table without the largest key,
    // and then the last row is used.
    const auto entry = averageBandwidthToReadAheadWindowDuration.lower_bound(*averageBandwidth);
    return entry == averageBandwidthToReadAheadWindowDuration.end()
               ? averageBandwidthToReadAheadWindowDuration.rbegin()->second
               : entry->second;
}

void DvrConfiguration::Print(std::ostream* stream) const {
    *stream << "DvrConfiguration[minimumChunkRetrievalRateForReady=";
    if (minimumChunkRetrievalRateForReady) {
        *stream << *minimumChunkRetrievalRateForReady;
    } else {
        *stream << "N/A";
    }
    *stream << ", minimumDurationToObserveBeforeReady=" << minimumDurationToObserveBeforeReady.count() << "us"
            << ", maximumDurationToObserveBeforeReady=" << maximumDurationToObserveBeforeReady.count() << "us"
            << ", averageBandwidthToReadAheadWindowDuration={";
    // Empty for the first entry and a comma afterwards, so the list has no leading or trailing
    // separator. The durations are printed in key order, without their keys.
    const char* separator = "";
    for (const auto& entry : averageBandwidthToReadAheadWindowDuration) {
        *stream << separator << entry.second.count() << "us";
        separator = ", ";
    }
    *stream << "}, seekBandwidthLimitation=";
    if (seekBandwidthLimitation) {
        *stream << *seekBandwidthLimitation;
    } else {
        *stream << "N/A";
    }
    *stream << ", minimumChunkQueueSizeToTriggerRefetching=" << minimumChunkQueueSizeToTriggerRefetching.count() << "us"
            << ", minimumChunkQueueSizeToContinueRefetching=" << minimumChunkQueueSizeToContinueRefetching.count()
            << "us, refetchingEnabled=" << (refetchingEnabled ? 1 : 0)
            << ", supportPlaybackWhileBackgrounded=" << (supportPlaybackWhileBackgrounded ? 1 : 0)
            << ", hardwareAcceleratedDecodingMode=";
    DvrConfigurationPrintDecodingMode(stream, hardwareAcceleratedDecodingMode);
    *stream << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
