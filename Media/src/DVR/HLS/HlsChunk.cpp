/*
 * Represents a downloaded chunk whose bytes lie in a temporary file. The path holder is shared by
 * a chunk and the copies made for newer manifests, and the file is removed when the last reference
 * to the holder goes.
 */
#include "Media/DVR/HLS/HlsChunk.h"

#include <boost/filesystem/operations.hpp>

#include "Media/DVR/HLS/HlsChunkDirectory.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

HlsChunk::TemporaryPathHolder::~TemporaryPathHolder() {
    boost::system::error_code ignored;
    // The error_code overload reports through its argument, so a failing removal does not throw
    // out of the destructor.
    boost::filesystem::remove(path_, ignored);
}

HlsChunk::HlsChunk(std::shared_ptr<const TemporaryPathHolder> pathHolder, std::chrono::microseconds duration,
                   uint64_t index, std::chrono::microseconds offsetToStart,
                   std::shared_ptr<const ChunkServerManifest> manifest)
    : pathHolder_(std::move(pathHolder)),
      duration_(duration),
      index_(index),
      offsetToStart_(offsetToStart),
      manifest_(std::move(manifest)) {}

uint64_t HlsChunk::GetSizeInBytes() const {
    // Read from the disk at each call; throws when the file's size cannot be determined.
    return static_cast<uint64_t>(boost::filesystem::file_size(pathHolder_->GetPath()));
}

std::shared_ptr<const IChunk> HlsChunk::UpdateManifest(
    const std::shared_ptr<const ChunkServerManifest>& manifest) const {
    // Only the manifest and the offset change; the new chunk refers to the same file.
    return std::make_shared<const HlsChunk>(pathHolder_, duration_, index_,
                                            MoveOffsetToStart(offsetToStart_, *manifest_, *manifest), manifest);
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
