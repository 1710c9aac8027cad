#pragma once

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaType.h"

namespace tavrin {
namespace media {
namespace dvr {

// What a chunk server holds: an immutable value shared as std::shared_ptr<const ChunkServerManifest>.
// first <= last; when present, chunkDurations should hold one entry per index from first to last (a
// manifest read from a server may hold fewer: the lookups below then answer 0 for the missing ones).
class ChunkServerManifest final : public system::IPrintable {
public:
    ChunkServerManifest(std::vector<pipeline::MediaType> mediaTypes, std::pair<uint64_t, uint64_t> chunkIndexRange,
                        boost::optional<std::vector<std::chrono::microseconds>> chunkDurations,
                        boost::optional<boost::posix_time::ptime> startUniversalTime,
                        boost::optional<uint64_t> averageBandwidth, boost::optional<double> frameRate,
                        boost::optional<uint64_t> resolution);

    void Print(std::ostream* stream) const override;

    // The duration of chunk index, 0 without a duration for it.
    std::chrono::microseconds GetChunkDuration(uint64_t index) const;
    // The sum of the known durations of the chunks from first to index - 1.
    std::chrono::microseconds GetOffsetToStart(uint64_t index) const;

    const std::vector<pipeline::MediaType> mediaTypes;
    const std::pair<uint64_t, uint64_t> chunkIndexRange;
    const boost::optional<std::vector<std::chrono::microseconds>> chunkDurations;
    const boost::optional<boost::posix_time::ptime> startUniversalTime;
    const boost::optional<uint64_t> averageBandwidth;
    const boost::optional<double> frameRate;
    const boost::optional<uint64_t> resolution;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
