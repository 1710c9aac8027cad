#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "Media/DVR/ChunkServerManifest.h"
#include "Media/MediaStatus.h"

namespace tavrin {
namespace media {
namespace dvr {

// One numbered media chunk of a rendition, bound to the manifest it was served under. Immutable.
class IChunk {
public:
    virtual ~IChunk() = default;

    // OK for a chunk whose media is available; the failure of a placeholder otherwise.
    virtual MediaStatus GetStatus() const = 0;
    virtual std::chrono::microseconds GetDuration() const = 0;
    virtual uint64_t GetIndex() const = 0;
    // From the manifest's startUniversalTime to the chunk's start.
    virtual std::chrono::microseconds GetOffsetToStart() const = 0;
    virtual uint64_t GetSizeInBytes() const = 0;
    virtual const std::shared_ptr<const ChunkServerManifest>& GetManifest() const = 0;
    // The same chunk bound to another manifest; its absolute start time is kept when both manifests
    // carry a start time.
    virtual std::shared_ptr<const IChunk> UpdateManifest(
        const std::shared_ptr<const ChunkServerManifest>& manifest) const = 0;

protected:
    // The offset of a chunk moved from oldManifest onto newManifest.
    static std::chrono::microseconds MoveOffsetToStart(std::chrono::microseconds offsetToStart,
                                                       const ChunkServerManifest& oldManifest,
                                                       const ChunkServerManifest& newManifest) {
        if (oldManifest.startUniversalTime && newManifest.startUniversalTime) {
            const auto shift = *oldManifest.startUniversalTime - *newManifest.startUniversalTime;
            return offsetToStart + std::chrono::microseconds(shift.total_microseconds());
        }
        return offsetToStart;
    }
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
