#pragma once

#include "Common/System/IPrintable.h"
#include "Media/DVR/DvrType.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace tavrin {
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace dvr {

// The tuning of one replay: readiness, read-ahead by bandwidth, seek bandwidth, refetching, background
// playback and video decoding. Immutable, shared as std::shared_ptr<const DvrConfiguration>.
class DvrConfiguration final : public system::IPrintable {
public:
    using ReadAheadTable = std::map<uint64_t, std::chrono::microseconds>;

    DvrConfiguration(boost::optional<double> minimumChunkRetrievalRateForReady,
                     std::chrono::microseconds minimumDurationToObserveBeforeReady,
                     std::chrono::microseconds maximumDurationToObserveBeforeReady,
                     ReadAheadTable averageBandwidthToReadAheadWindowDuration,
                     boost::optional<uint64_t> seekBandwidthLimitation,
                     std::chrono::microseconds minimumChunkQueueSizeToTriggerRefetching,
                     std::chrono::microseconds minimumChunkQueueSizeToContinueRefetching, bool refetchingEnabled,
                     bool supportPlaybackWhileBackgrounded,
                     HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode);

    // The defaults of live and vod; any other type fails.
    static const std::shared_ptr<const DvrConfiguration>& GetDefaultForDvrType(const DvrType& type);

    // The read-ahead window for a rendition's average bandwidth: the first entry whose key is not below
    // it, or the entry of the largest key without a bandwidth.
    std::chrono::microseconds GetReadAheadWindowDuration(const boost::optional<uint64_t>& averageBandwidth) const;

    void Print(std::ostream* stream) const override;

    const boost::optional<double> minimumChunkRetrievalRateForReady;
    const std::chrono::microseconds minimumDurationToObserveBeforeReady;
    const std::chrono::microseconds maximumDurationToObserveBeforeReady;
    // Always holds the key 2^64 - 1.
    const ReadAheadTable averageBandwidthToReadAheadWindowDuration;
    const boost::optional<uint64_t> seekBandwidthLimitation;
    const std::chrono::microseconds minimumChunkQueueSizeToTriggerRefetching;
    const std::chrono::microseconds minimumChunkQueueSizeToContinueRefetching;
    const bool refetchingEnabled;
    const bool supportPlaybackWhileBackgrounded;
    const HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
