#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Common/Observable/IObservable.h"
#include "Common/System/Uri.h"
#include "Media/DVR/HLS/HlsManifest.h"
#include "Media/DVR/HLS/HlsSharedUri.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/MediaStatus.h"

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {
namespace hls {

class HlsDownloaderSession;

// Serves one rendition: every media playlist of the source becomes the current manifest, and each
// chunk request downloads its chunk anew into a file of its own (no cache, no retries beyond the
// downloader session's). A later playlist restarts an unfinished request against it. A chunk whose
// body could not be stored whole fails the request with Failed and leaves no file.
class HlsChunkServer final : public IChunkServer, public std::enable_shared_from_this<HlsChunkServer> {
public:
    struct ChunkServerManifestAndChunkUrls {
        std::shared_ptr<const ChunkServerManifest> manifest;
        // One per index of the manifest's range, in order, sharing the playlist's buffers; a chunk's
        // URI is copied out when it is fetched.
        std::vector<HlsSharedUri> chunkUrls;
    };

    using HlsManifestObservable = observable::IObservable<HlsManifest, MediaStatus>;

    // Subscribes to manifestSource at once.
    HlsChunkServer(const std::shared_ptr<HlsManifestObservable>& manifestSource,
                   const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
                   const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   const std::shared_ptr<logging::Logger>& logger);
    ~HlsChunkServer() override;

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    // Throws std::bad_weak_ptr when no shared pointer owns the server.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

private:
    using RetrieveHolder = std::shared_ptr<std::function<bool()>>;

    std::shared_ptr<ChunkObservable> DownloadChunk(uint64_t index,
                                                   const ChunkServerManifestAndChunkUrls& manifestAndUrls,
                                                   const RetrieveHolder& retrieveChunkWhenReady) const;

    const std::shared_ptr<const HlsDownloaderSession> downloaderSession_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<ChunkServerManifestAndChunkUrls, MediaStatus>> subject_;
    std::unique_ptr<disposable::IDisposable> manifestSubscription_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
