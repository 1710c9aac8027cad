/*
 * Wraps another chunk server so that its manifest and chunk observables are both subscribed to and
 * observed on one dispatcher, which keeps that work off the caller's thread.
 */
#include "Media/DVR/DispatchingChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {

DispatchingChunkServer::DispatchingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                                               const std::shared_ptr<threading::IDispatcher>& dispatcher)
    : chunkServer_(chunkServer), dispatcher_(dispatcher) {}

std::shared_ptr<IChunkServer::ManifestObservable> DispatchingChunkServer::GetManifest() const {
    return chunkServer_->GetManifest()->ObserveOn(dispatcher_)->SubscribeOn(dispatcher_);
}

std::shared_ptr<IChunkServer::ChunkObservable> DispatchingChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    // The callback is moved on to the wrapped server, so the caller must not use it afterwards.
    return chunkServer_->GetChunk(index, std::move(retrieveChunkWhenReady))
        ->ObserveOn(dispatcher_)
        ->SubscribeOn(dispatcher_);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
