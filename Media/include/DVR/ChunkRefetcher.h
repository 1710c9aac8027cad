#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/IDispatcher.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/MediaStatus.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// After another chunk server is selected, fetches queued chunks again from it, one at a time, and swaps
// each into its queue entry: while at least the trigger amount is queued and until less than the
// continue amount is, for the entries the predicate picks, in the selector's order. All work runs on
// the dispatcher given at creation.
class ChunkRefetcher final : public system::IPrintable, public std::enable_shared_from_this<ChunkRefetcher> {
public:
    struct ChunkWithOffsetFromQueueHead {
        std::shared_ptr<const IChunk> chunk;
        std::chrono::microseconds offsetFromQueueHead;
    };
    using ChunkServerObservable = observable::IObservable<std::shared_ptr<IChunkServer>, MediaStatus>;
    using ShouldRefetchChunk =
        std::function<bool(const std::shared_ptr<const ChunkServerManifest>&, const std::shared_ptr<const IChunk>&,
                           const std::chrono::microseconds&)>;
    using SelectChunkToRefetchNext =
        std::function<boost::optional<size_t>(const std::vector<ChunkWithOffsetFromQueueHead>&)>;
    using StateObservable = observable::IObservable<bool, MediaStatus>;

    static std::shared_ptr<ChunkRefetcher> CreateChunkRefetcher(
        const std::shared_ptr<ChunkQueue>& chunkQueue,
        const std::shared_ptr<ChunkServerObservable>& selectedChunkServerObservable,
        const std::chrono::microseconds& minimumChunkQueueSizeToTriggerRefetching,
        const std::chrono::microseconds& minimumChunkQueueSizeToContinueRefetching,
        ShouldRefetchChunk&& shouldRefetchChunk, SelectChunkToRefetchNext&& selectChunkToRefetchNext,
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    ChunkRefetcher(const std::shared_ptr<ChunkQueue>& chunkQueue,
                   const std::chrono::microseconds& minimumChunkQueueSizeToTriggerRefetching,
                   const std::chrono::microseconds& minimumChunkQueueSizeToContinueRefetching,
                   ShouldRefetchChunk&& shouldRefetchChunk, SelectChunkToRefetchNext&& selectChunkToRefetchNext,
                   const std::shared_ptr<threading::IDispatcher>& dispatcher,
                   const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   const std::shared_ptr<logging::Logger>& logger);
    ~ChunkRefetcher() override;

    // Whether the amount of queued data permits refetching, and whether a refetch job is active.
    std::shared_ptr<StateObservable> GetRefetchingAllowedObservable() const;
    std::shared_ptr<StateObservable> GetRefetchingActiveObservable() const;

    void Print(std::ostream* stream) const override;

private:
    struct RefetchJob {
        std::shared_ptr<IChunkServer> chunkServer;
        std::shared_ptr<const ChunkServerManifest> manifest;
        std::unordered_set<uint64_t> failedChunkIndices;
        std::shared_ptr<std::atomic<bool>> isActive;
    };

    void Initialize(const std::shared_ptr<ChunkServerObservable>& selectedChunkServerObservable);
    void StartNewRefetchJob(const std::shared_ptr<IChunkServer>& chunkServer);
    void SuspendOrResumeRefetchJobInProgressIfNecessary(const std::chrono::microseconds& amount);
    void LookForChunksToRefetch();
    void Refetch(const std::shared_ptr<const ChunkQueue::QueueEntry>& entry, const std::chrono::microseconds& ahead);
    void EnsureExpectedRefetchingActiveStatusIsReported(bool active);
    void RefetchingJobCompleted(const char* reason);
    void OnJobStart(const std::shared_ptr<IChunkServer>& chunkServer,
                    const std::shared_ptr<const ChunkServerManifest>& manifest);
    void OnRefetched(uint64_t requestId, const std::shared_ptr<const ChunkQueue::QueueEntry>& entry,
                     const std::chrono::microseconds& ahead, const std::shared_ptr<const IChunk>& chunk);
    void OnRefetchFailed(uint64_t requestId, uint64_t index, MediaStatus status);
    void OnRefetchCompleted(uint64_t requestId, uint64_t index);

    const std::shared_ptr<ChunkQueue> chunkQueue_;
    const std::chrono::microseconds triggerThreshold_;
    const std::chrono::microseconds continueThreshold_;
    const ShouldRefetchChunk shouldRefetchChunk_;
    const SelectChunkToRefetchNext selectChunkToRefetchNext_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<bool, MediaStatus>> refetchingAllowedSubject_;
    const std::shared_ptr<observable::ISubject<bool, MediaStatus>> refetchingActiveSubject_;
    std::unique_ptr<disposable::IDisposable> chunkServerSubscription_;
    std::unique_ptr<disposable::IDisposable> amountOfQueuedDataSubscription_;
    std::unique_ptr<disposable::IDisposable> refetchJobStartSubscription_;
    std::unique_ptr<disposable::IDisposable> refetchSubscription_;
    std::atomic<bool> refetchingAllowed_{false};
    std::atomic<bool> refetchingIsActive_{false};
    std::atomic<bool> hasJob_{false};
    boost::optional<RefetchJob> currentRefetchJob_;
    // Tells the answers of the request in flight from those of abandoned ones.
    uint64_t refetchRequestId_ = 0;
    bool refetchAnswered_ = false;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
