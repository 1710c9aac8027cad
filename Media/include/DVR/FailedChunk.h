#pragma once

#include "Media/DVR/IChunk.h"

namespace tavrin {
namespace media {
namespace dvr {

// Stands for a chunk whose retrieval failed: its status is the failure, its size 0, and it still
// tells how much media time the missing chunk covers and where it lies.
class FailedChunk final : public IChunk {
public:
    FailedChunk(std::chrono::microseconds duration, uint64_t index, std::chrono::microseconds offsetToStart,
                const std::shared_ptr<const ChunkServerManifest>& manifest, MediaStatus status);

    MediaStatus GetStatus() const override { return status_; }
    std::chrono::microseconds GetDuration() const override { return duration_; }
    uint64_t GetIndex() const override { return index_; }
    std::chrono::microseconds GetOffsetToStart() const override { return offsetToStart_; }
    uint64_t GetSizeInBytes() const override { return 0; }
    const std::shared_ptr<const ChunkServerManifest>& GetManifest() const override { return manifest_; }
    std::shared_ptr<const IChunk> UpdateManifest(
        const std::shared_ptr<const ChunkServerManifest>& manifest) const override;

private:
    const std::chrono::microseconds duration_;
    const uint64_t index_;
    const std::chrono::microseconds offsetToStart_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
    const MediaStatus status_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
