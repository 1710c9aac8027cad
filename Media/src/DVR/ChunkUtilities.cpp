#include "Media/DVR/ChunkUtilities.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

bool ChunkUtilitiesTryGetSpan(const std::shared_ptr<const IChunk>& chunk, boost::posix_time::ptime* start,
                              boost::posix_time::ptime* end) {
    if (!chunk || !chunk->GetManifest() || !chunk->GetManifest()->startUniversalTime) {
        return false;
    }
    *start =
        *chunk->GetManifest()->startUniversalTime + boost::posix_time::microseconds(chunk->GetOffsetToStart().count());
    *end = *start + boost::posix_time::microseconds(chunk->GetDuration().count());
    return true;
}

}  // namespace

bool ChunkUtilities::DoesChunkFallWithinSegment(const std::shared_ptr<const IChunk>& chunk,
                                                const boost::posix_time::ptime& segmentStartTime,
                                                const boost::optional<std::chrono::microseconds>& segmentDuration) {
    boost::posix_time::ptime start;
    boost::posix_time::ptime end;
    if (!ChunkUtilitiesTryGetSpan(chunk, &start, &end)) {
        return false;
    }
    if (segmentStartTime >= end) {
        return false;
    }
    if (segmentDuration && start >= segmentStartTime + boost::posix_time::microseconds(segmentDuration->count())) {
        return false;
    }
    return true;
}

bool ChunkUtilities::DoesChunkCoverEndOfSegment(const std::shared_ptr<const IChunk>& chunk,
                                                const boost::posix_time::ptime& segmentStartTime,
                                                const boost::optional<std::chrono::microseconds>& segmentDuration) {
    if (!segmentDuration) {
        return false;
    }
    boost::posix_time::ptime start;
    boost::posix_time::ptime end;
    if (!ChunkUtilitiesTryGetSpan(chunk, &start, &end)) {
        return false;
    }
    return end >= segmentStartTime + boost::posix_time::microseconds(segmentDuration->count());
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
