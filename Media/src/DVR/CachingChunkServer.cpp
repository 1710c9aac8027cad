/*
 * Puts an in-memory cache in front of another chunk server, keyed by the requested index and
 * bounded by a size in bytes. GetChunk answers from the cache when it can; otherwise it forwards
 * the request and stores the chunk as it passes through. Each successful store adds to a running
 * total, and a total above the maximum starts an eviction of the chunks unused for longest.
 * Manifest requests go straight to the wrapped server.
 */
#include "Media/DVR/CachingChunkServer.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

// Evicting to below the maximum leaves room for further inserts, so that a full cache does not
// evict on each one.
constexpr double kCachingChunkServerRetainedShare = 0.9;

uint64_t CachingChunkServerTarget(uint64_t maximumSizeInBytes) {
    const double target = std::round(static_cast<double>(maximumSizeInBytes) * kCachingChunkServerRetainedShare);
    if (!(target > 0.0)) {
        return 0;
    }
    // Converting a double of 2^64 or more to uint64_t is undefined behaviour, so such values are
    // clamped before the cast.
    if (target >= std::ldexp(1.0, 64)) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(target);
}

}  // namespace

CachingChunkServer::CachingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                                       const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                       const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                       const std::shared_ptr<logging::Logger>& logger, uint64_t maximumSizeInBytes)
    : chunkServer_(chunkServer),
      observableFactory_(observableFactory),
      timeProvider_(timeProvider),
      timerFactory_(timerFactory),
      logger_(logger),
      maximumSizeInBytes_(maximumSizeInBytes) {}

std::chrono::microseconds CachingChunkServer::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
}

std::shared_ptr<IChunkServer::ManifestObservable> CachingChunkServer::GetManifest() const {
    return chunkServer_->GetManifest();
}

std::shared_ptr<IChunkServer::ChunkObservable> CachingChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    std::shared_ptr<CachedChunk> cached;
    if (cache_.TryValueFor(index, &cached)) {
        // A hit renews the access time, which is what moves the chunk to the back of the eviction
        // order. The retrieveChunkWhenReady callback is not used on this path.
        cached->lastAccessTime = Now();
        return observable::ObservableOperators::Just<std::shared_ptr<const IChunk>, MediaStatus>(*observableFactory_,
                                                                                                 cached->chunk);
    }
    const std::weak_ptr<const CachingChunkServer> weak = shared_from_this();
    // Filter serves as a tap here: it returns true for every value, so a null chunk, or one
    // arriving after this cache is destroyed, still reaches the subscriber without being stored.
    return chunkServer_->GetChunk(index, std::move(retrieveChunkWhenReady))
        ->Filter([weak, index](const std::shared_ptr<const IChunk>& chunk) {
            if (const auto server = weak.lock()) {
                if (chunk) {
                    server->Store(index, chunk);
                }
            }
            return true;
        });
}

void CachingChunkServer::Store(uint64_t index, const std::shared_ptr<const IChunk>& chunk) const {
    // The size is added only after a successful insert; counting a refused one would inflate the
    // total with bytes the cache does not hold.
    if (!cache_.Insert(index, std::make_shared<CachedChunk>(chunk, Now()))) {
        return;
    }
    totalSizeInBytes_ += chunk->GetSizeInBytes();
    ExpelOldEntriesIfNecessary();
}

void CachingChunkServer::ExpelOldEntriesIfNecessary() const {
    const auto size = totalSizeInBytes_.load();
    if (size > maximumSizeInBytes_) {
        Expel(size);
    }
}

void CachingChunkServer::Expel(uint64_t sizeReached) const {
    // One thread evicts at a time. Others return at once instead of waiting, and their chunks stay
    // cached.
    if (expelInProgress_.exchange(true)) {
        return;
    }
    const auto now = Now();
    const auto snapshot = cache_.GetElementsVector();
    std::multimap<int64_t, std::pair<uint64_t, std::shared_ptr<CachedChunk>>> byAge;
    for (const auto& entry : snapshot) {
        // Sorted by time since last access. A multimap is needed because several chunks can have
        // the same age, and the oldest sit at its end, hence the reverse walk below.
        byAge.emplace((now - entry.second->lastAccessTime.load()).count(), entry);
    }
    const auto target = CachingChunkServerTarget(maximumSizeInBytes_);
    // With a maximum of 1000 bytes the target is 900, so a size of 1050 needs 150 bytes freed. If
    // the chunks have 100 bytes each, the two oldest go and 850 remain.
    const auto needed = sizeReached > target ? sizeReached - target : 0;
    uint64_t expelled = 0;
    std::ostringstream indices;
    const char* separator = "";
    for (auto it = byAge.rbegin(); it != byAge.rend() && expelled < needed; ++it) {
        const auto& chunk = it->second.second->chunk;
        expelled += chunk->GetSizeInBytes();
        totalSizeInBytes_ -= chunk->GetSizeInBytes();
        indices << separator << chunk->GetIndex();
        separator = ", ";
        // By the key it was stored under, which is the requested index.
        cache_.RemoveMapping(it->second.first);
    }
    TAVRIN_LOG(logger_, Info) << "CachingChunkServer [" << static_cast<const void*>(this) << "] has reached size of ["
                              << sizeReached << "bytes] with a maximum of [" << maximumSizeInBytes_
                              << "bytes]. Expelled [" << expelled << "bytes] of chunks (indices [" << indices.str()
                              << "]) to reduce size to [" << totalSizeInBytes_.load() << "bytes]";
    expelInProgress_ = false;
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
