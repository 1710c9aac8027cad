#include "Media/DVR/TimeoutChunkServer.h"

#include "Common/Observable/AmbObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"

#include <vector>

namespace tavrin {
namespace media {
namespace dvr {

TimeoutChunkServer::TimeoutChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                                       const std::shared_ptr<TimeoutObservable>& timeout,
                                       const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
    : chunkServer_(chunkServer), timeout_(timeout), observableFactory_(observableFactory) {}

std::shared_ptr<IChunkServer::ManifestObservable> TimeoutChunkServer::GetManifest() const {
    return chunkServer_->GetManifest();
}

std::shared_ptr<IChunkServer::ChunkObservable> TimeoutChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    using Chunk = std::shared_ptr<const IChunk>;
    const auto chunkSide = chunkServer_->GetChunk(index, std::move(retrieveChunkWhenReady));
    const auto factory = observableFactory_;
    const auto timeoutSide = timeout_->Take(1)->FlatMapLatest<Chunk>(
        [factory](const boost::optional<std::chrono::microseconds>& timeout) -> std::shared_ptr<ChunkObservable> {
            if (timeout && *timeout >= std::chrono::microseconds(1)) {
                return observable::ObservableOperators::Throw<Chunk, MediaStatus>(*factory, MediaStatus::Timeout)
                    ->DelaySubscription(*timeout);
            }
            // No time-out: this side never answers, so the chunk side always wins.
            return factory->CreateObservable<Chunk, MediaStatus>(
                [](const std::shared_ptr<observable::ISubscriber<Chunk, MediaStatus>>&) {
                    return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
                });
        });
    return std::make_shared<observable::AmbObservable<Chunk, MediaStatus>>(
        std::vector<std::shared_ptr<ChunkObservable>>{chunkSide, timeoutSide}, true, factory->GetUtilities(),
        factory->GetUtilities()->GetDisposableFactory());
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
