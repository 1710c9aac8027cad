#include "Media/DVR/ChunkServerManifest.h"

#include <algorithm>

#include "Common/Logging/TimeLogging.h"

namespace tavrin {
namespace media {
namespace dvr {

namespace {

constexpr size_t kChunkServerManifestPrintedDurations = 10;

template <typename Value>
void PrintChunkServerManifestOptional(std::ostream* stream, const boost::optional<Value>& value) {
    if (value) {
        *stream << *value;
    } else {
        *stream << "N/A";
    }
}

}  // namespace

ChunkServerManifest::ChunkServerManifest(std::vector<pipeline::MediaType> mediaTypes,
                                         std::pair<uint64_t, uint64_t> chunkIndexRange,
                                         boost::optional<std::vector<std::chrono::microseconds>> chunkDurations,
                                         boost::optional<boost::posix_time::ptime> startUniversalTime,
                                         boost::optional<uint64_t> averageBandwidth, boost::optional<double> frameRate,
                                         boost::optional<uint64_t> resolution)
    : mediaTypes(std::move(mediaTypes)),
      chunkIndexRange(chunkIndexRange),
      chunkDurations(std::move(chunkDurations)),
      startUniversalTime(std::move(startUniversalTime)),
      averageBandwidth(averageBandwidth),
      frameRate(frameRate),
      resolution(resolution) {}

std::chrono::microseconds ChunkServerManifest::GetChunkDuration(uint64_t index) const {
    if (!chunkDurations || index < chunkIndexRange.first || index - chunkIndexRange.first >= chunkDurations->size()) {
        return std::chrono::microseconds::zero();
    }
    return (*chunkDurations)[index - chunkIndexRange.first];
}

std::chrono::microseconds ChunkServerManifest::GetOffsetToStart(uint64_t index) const {
    std::chrono::microseconds offset = std::chrono::microseconds::zero();
    if (!chunkDurations || index <= chunkIndexRange.first) {
        return offset;
    }
    const uint64_t end = std::min<uint64_t>(index - chunkIndexRange.first, chunkDurations->size());
    for (uint64_t i = 0; i < end; ++i) {
        offset += (*chunkDurations)[i];
    }
    return offset;
}

void ChunkServerManifest::Print(std::ostream* stream) const {
    *stream << "ChunkServerManifest[mediaTypes={";
    for (size_t i = 0; i < mediaTypes.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << mediaTypes[i];
    }
    *stream << "}, chunkIndexRange={" << chunkIndexRange.first << "-" << chunkIndexRange.second << "}, chunkDurations=";
    if (chunkDurations) {
        *stream << "{";
        const size_t printed = std::min(chunkDurations->size(), kChunkServerManifestPrintedDurations);
        for (size_t i = 0; i < printed; ++i) {
            *stream << (i == 0 ? "" : ", ") << (*chunkDurations)[i].count() << "us";
        }
        if (chunkDurations->size() > kChunkServerManifestPrintedDurations) {
            *stream << ", ...";
        }
        *stream << "}";
    } else {
        *stream << "N/A";
    }
    *stream << ", startUniversalTime=";
    if (startUniversalTime) {
        logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, *startUniversalTime);
    } else {
        *stream << "N/A";
    }
    *stream << ", averageBandwidth=";
    PrintChunkServerManifestOptional(stream, averageBandwidth);
    *stream << ", frameRate=";
    PrintChunkServerManifestOptional(stream, frameRate);
    *stream << ", resolution=";
    PrintChunkServerManifestOptional(stream, resolution);
    *stream << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
