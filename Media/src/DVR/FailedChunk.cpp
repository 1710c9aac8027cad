/*
 * Represents a chunk that could not be retrieved, as a value carrying its timing, index, manifest
 * and the status of the failure. Moving it to a newer manifest leaves the object alone and yields
 * a new one.
 */
#include "Media/DVR/FailedChunk.h"

#include <stdexcept>

namespace tavrin {
namespace media {
namespace dvr {

FailedChunk::FailedChunk(std::chrono::microseconds duration, uint64_t index, std::chrono::microseconds offsetToStart,
                         const std::shared_ptr<const ChunkServerManifest>& manifest, MediaStatus status)
    : duration_(duration), index_(index), offsetToStart_(offsetToStart), manifest_(manifest), status_(status) {
    if (!manifest_) {
        throw std::invalid_argument("A failed chunk needs the manifest it was flagged against");
    }
}

std::shared_ptr<const IChunk> FailedChunk::UpdateManifest(
    const std::shared_ptr<const ChunkServerManifest>& manifest) const {
    if (!manifest) {
        throw std::invalid_argument("A chunk cannot be moved onto an empty manifest");
    }
    // The offset is recomputed from the old manifest to the new one; duration, index and failure
    // status carry over.
    return std::make_shared<FailedChunk>(duration_, index_, MoveOffsetToStart(offsetToStart_, *manifest_, *manifest),
                                         manifest, status_);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
