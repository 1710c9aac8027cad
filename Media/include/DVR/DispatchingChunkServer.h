#pragma once

#include "Common/Threading/IDispatcher.h"
#include "Media/DVR/IChunkServer.h"

#include <memory>

namespace tavrin {
namespace media {
namespace dvr {

// Subscribes to another chunk server on a dispatcher and delivers all its events there, in order.
// retrieveChunkWhenReady still runs on the wrapped server's thread.
class DispatchingChunkServer final : public IChunkServer, public std::enable_shared_from_this<DispatchingChunkServer> {
public:
    DispatchingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                           const std::shared_ptr<threading::IDispatcher>& dispatcher);

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

private:
    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
