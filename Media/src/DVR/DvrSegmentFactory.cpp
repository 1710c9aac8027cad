/*
 * Builds a DvrSegment together with the queue, server stream and refetcher it works with. One new
 * ChunkQueue goes to both the refetcher and the segment, so the two act on the same chunks. The
 * server source is wrapped so that its latest server can be replayed to late subscribers, and the
 * refetch source is replaced by an empty one when the configuration turns refetching off.
 * Construction runs in dependency order: queue, dispatcher, refetcher, then the segment that
 * receives them.
 */
#include "Media/DVR/DvrSegmentFactory.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/ChunkRefetcher.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/IChunk.h"
#include "Media/DVR/IChunkServer.h"

#include <utility>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

constexpr size_t kDvrSegmentFactoryRefetcherCapacity = 100;

}  // namespace

std::shared_ptr<DvrSegment> DvrSegmentFactory::CreateDvrSegment(
    const std::shared_ptr<observable::IObservable<boost::posix_time::ptime, std::exception>>& segmentStartTime,
    const std::shared_ptr<ChunkServerObservable>& chunkServers,
    const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
    const std::shared_ptr<observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>>&
        desiredSegmentDuration,
    const std::shared_ptr<const DvrConfiguration>& dvrConfiguration,
    DvrSegment::StartPlayoutCallback&& startPlayoutCallback, DvrSegment::StoppedCallback&& stoppedCallback) const {
    using Server = std::shared_ptr<IChunkServer>;
    const auto factory = observableFactory_;
    // Each server stays the latest until the next one, also after the source completes.
    const auto servers =
        chunkServers
            ->FlatMapLatest<Server>([factory](const Server& server) {
                // The inner observable emits its server and does not complete. Completing here
                // would let the shared stream end once the source has ended, and later subscribers
                // could then miss the server.
                return factory->CreateObservable<Server, MediaStatus>(
                    [server](const std::shared_ptr<observable::ISubscriber<Server, MediaStatus>>& subscriber) {
                        subscriber->OnNext(server);
                        return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
                    });
            })
            ->ShareReplayLatestWhileConnected();
    const auto chunkQueue = std::make_shared<ChunkQueue>(observableFactory_);
    // With refetching disabled the refetcher still exists, so the segment needs no special case,
    // but it is given no server to refetch from.
    const auto refetchFrom = dvrConfiguration->refetchingEnabled
                                 ? refetchChunkServers
                                 : observable::ObservableOperators::Empty<Server, MediaStatus>(*observableFactory_);
    const auto refetcherDispatcher = dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
        kDvrSegmentFactoryRefetcherCapacity, "ChunkRefetcher", threading::ProducerConsumerOverflowPolicy::Fail, true);
    const auto refetcher = ChunkRefetcher::CreateChunkRefetcher(
        chunkQueue, refetchFrom, dvrConfiguration->minimumChunkQueueSizeToTriggerRefetching,
        dvrConfiguration->minimumChunkQueueSizeToContinueRefetching,
        [](const std::shared_ptr<const ChunkServerManifest>& current, const std::shared_ptr<const IChunk>& queued,
           const std::chrono::microseconds& /*offsetFromQueueHead*/) {
            const auto& queuedManifest = queued ? queued->GetManifest() : nullptr;
            // True only when both bandwidths are known and the queued chunk's is strictly lower.
            // Queued 1000000 against current 3000000 gives true; equal values, a null chunk or a
            // missing manifest give false.
            return current && queuedManifest && current->averageBandwidth && queuedManifest->averageBandwidth &&
                   *queuedManifest->averageBandwidth < *current->averageBandwidth;
        },
        [](const std::vector<ChunkRefetcher::ChunkWithOffsetFromQueueHead>&) { return boost::optional<size_t>(0); },
        refetcherDispatcher, observableFactory_, logger_);
    // Both callbacks are moved on, so the caller's objects must not be used after this call.
    return DvrSegment::CreateDvrSegment(
        segmentStartTime, servers, desiredSegmentDuration, dvrConfiguration, chunkQueue, refetcher,
        std::move(startPlayoutCallback), std::move(stoppedCallback), dispatcherFactory_, observableFactory_,
        disposableFactory_, chunkMediaStreamFactory_, dvrSectionFactory_, chunkReadyGateBuilderFactory_, logger_);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
