#pragma once

#include "Media/DVR/IChunk.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace media {
namespace dvr {

// Where a chunk lies against a segment window of the recording; a window without a duration has no end.
class ChunkUtilities final {
public:
    // Whether [chunk start, chunk end) overlaps [segment start, segment start + duration).
    static bool DoesChunkFallWithinSegment(const std::shared_ptr<const IChunk>& chunk,
                                           const boost::posix_time::ptime& segmentStartTime,
                                           const boost::optional<std::chrono::microseconds>& segmentDuration);
    // Whether the chunk ends at or after the window's end.
    static bool DoesChunkCoverEndOfSegment(const std::shared_ptr<const IChunk>& chunk,
                                           const boost::posix_time::ptime& segmentStartTime,
                                           const boost::optional<std::chrono::microseconds>& segmentDuration);
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
