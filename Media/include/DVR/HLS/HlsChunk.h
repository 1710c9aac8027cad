#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/filesystem/path.hpp>

#include "Media/DVR/ILocalFileChunk.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

class HlsChunkDirectory;

// A downloaded chunk in a file of its own; the chunks made from it by UpdateManifest share the file,
// which is removed when the last of them goes.
class HlsChunk final : public ILocalFileChunk {
public:
    // Owns one chunk file: removes it at destruction, and keeps its directory.
    class TemporaryPathHolder final {
    public:
        TemporaryPathHolder(boost::filesystem::path path, std::shared_ptr<const HlsChunkDirectory> directory)
            : path_(std::move(path)), directory_(std::move(directory)) {}
        ~TemporaryPathHolder();
        TemporaryPathHolder(const TemporaryPathHolder&) = delete;
        TemporaryPathHolder& operator=(const TemporaryPathHolder&) = delete;

        const boost::filesystem::path& GetPath() const { return path_; }

    private:
        const boost::filesystem::path path_;
        const std::shared_ptr<const HlsChunkDirectory> directory_;
    };

    HlsChunk(std::shared_ptr<const TemporaryPathHolder> pathHolder, std::chrono::microseconds duration, uint64_t index,
             std::chrono::microseconds offsetToStart, std::shared_ptr<const ChunkServerManifest> manifest);

    MediaStatus GetStatus() const override { return MediaStatus::OK; }
    std::chrono::microseconds GetDuration() const override { return duration_; }
    uint64_t GetIndex() const override { return index_; }
    std::chrono::microseconds GetOffsetToStart() const override { return offsetToStart_; }
    // The file's size now; throws boost::filesystem::filesystem_error when it is gone.
    uint64_t GetSizeInBytes() const override;
    const std::shared_ptr<const ChunkServerManifest>& GetManifest() const override { return manifest_; }
    std::shared_ptr<const IChunk> UpdateManifest(
        const std::shared_ptr<const ChunkServerManifest>& manifest) const override;
    const boost::filesystem::path& GetPath() const override { return pathHolder_->GetPath(); }

private:
    const std::shared_ptr<const TemporaryPathHolder> pathHolder_;
    const std::chrono::microseconds duration_;
    const uint64_t index_;
    const std::chrono::microseconds offsetToStart_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
