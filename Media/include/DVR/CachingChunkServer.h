#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Media/DVR/IChunkServer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Keeps the chunks another chunk server delivered, keyed by the requested index, and answers a request
// for one of them at once. Past the byte limit the least recently used go until at most 90 % remain.
// Must be owned by a shared pointer.
class CachingChunkServer final : public IChunkServer, public std::enable_shared_from_this<CachingChunkServer> {
public:
    CachingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                       const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                       const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                       const std::shared_ptr<logging::Logger>& logger, uint64_t maximumSizeInBytes);

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

private:
    struct CachedChunk {
        CachedChunk(const std::shared_ptr<const IChunk>& cached, std::chrono::microseconds now)
            : chunk(cached), timeAdded(now), lastAccessTime(now) {}
        const std::shared_ptr<const IChunk> chunk;
        const std::chrono::microseconds timeAdded;
        std::atomic<std::chrono::microseconds> lastAccessTime;
    };

    void Store(uint64_t index, const std::shared_ptr<const IChunk>& chunk) const;
    void ExpelOldEntriesIfNecessary() const;
    void Expel(uint64_t sizeReached) const;
    std::chrono::microseconds Now() const;

    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const uint64_t maximumSizeInBytes_;
    mutable container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<CachedChunk>> cache_;
    mutable std::atomic<uint64_t> totalSizeInBytes_{0};
    mutable std::atomic<bool> expelInProgress_{false};
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
