/*
 * Turns the chunk servers of an HLS stream into the wrapped set that a time shift plays from, and
 * decides what happens when a chunk cannot be fetched. CreateCachedChunkServers takes the stream's
 * servers, lets FilterChunkServersWithSameMediaTypes wait for their manifests and drop renditions
 * with differing media types, then puts retry, cache, timeout and failure-flagging layers around
 * each one left. The retry layer asks the predicate from CreateChunkRetryPredicate, which first
 * repeats the same rendition after a delay, then offers other renditions, then gives up. Callbacks
 * that need the manager hold it weakly, so a pending request does not keep it alive.
 */
#include "Api/Kovra/HlsTimeShiftManager.h"

#include "Common/Observable/ObservableOperators.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/FailureFlaggingChunkServer.h"
#include "Media/DVR/HLS/IHlsStream.h"

#include <algorithm>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using media::MediaStatus;
using media::dvr::ChunkRetryOption;
using media::dvr::ChunkRetryResponse;
using media::dvr::ChunkServerManifest;
using media::dvr::IChunkServer;

namespace {

using ManagerServerWithManifest = std::pair<std::shared_ptr<IChunkServer>, std::shared_ptr<const ChunkServerManifest>>;
using ManagerGathered = std::vector<ManagerServerWithManifest>;

// Works on a sorted copy so that == compares content and not order: {video, audio} and {audio,
// video} come out equal. Duplicates stay, so a manifest with two audio entries does not match one
// with a single audio entry.
std::vector<pipeline::MediaType> ManagerSortedMediaTypes(const ChunkServerManifest& manifest) {
    std::vector<pipeline::MediaType> types = manifest.mediaTypes;
    std::sort(types.begin(), types.end());
    return types;
}

// The renditions with the same media types as the first of those with the most audio and video entries.
HlsTimeShiftManager::ChunkServers ManagerSelectSameMediaTypes(const ManagerGathered& gathered) {
    // Two passes: the first finds the reference types, the second keeps the servers that match
    // them. For manifests [video], [audio, video] and [video, audio] the counts are 1, 2 and 2, so
    // the second sets the reference and the last two servers are kept.
    std::vector<pipeline::MediaType> reference;
    size_t best = 0;
    for (const auto& entry : gathered) {
        const auto types = ManagerSortedMediaTypes(*entry.second);
        const size_t count = static_cast<size_t>(std::count_if(types.begin(), types.end(), [](pipeline::MediaType t) {
            return t == pipeline::MediaType::kAudio || t == pipeline::MediaType::kVideo;
        }));
        // The strict comparison lets the earlier entry win a tie. If no manifest lists audio or
        // video, best stays 0 and the reference stays empty, so just the servers with no media
        // types at all match and the result may be an empty list.
        if (count > best) {
            best = count;
            reference = types;
        }
    }
    HlsTimeShiftManager::ChunkServers retained;
    // The result follows the order of the gathered list, which is the order in which the manifests
    // arrived and not necessarily that of the stream's own list.
    for (const auto& entry : gathered) {
        if (ManagerSortedMediaTypes(*entry.second) == reference) {
            retained.push_back(entry.first);
        }
    }
    return retained;
}

}  // namespace

// Emits one list per incoming server list, and only after a manifest has arrived for every server
// in it. A newer server list replaces a gathering that is still under way, because FlatMapLatest
// drops the older inner observable.
std::shared_ptr<HlsTimeShiftManager::ChunkServersObservable> HlsTimeShiftManager::FilterChunkServersWithSameMediaTypes(
    const std::shared_ptr<ChunkServersObservable>& chunkServers) const {
    const auto factory = observableFactory_;
    const auto gathered = chunkServers->FlatMapLatest<ManagerGathered>([factory](const ChunkServers& servers) {
        if (servers.empty()) {
            // No rendition would never gather a manifest: fail instead of waiting for ever.
            return observable::ObservableOperators::Throw<ManagerGathered, MediaStatus>(*factory, MediaStatus::Failed);
        }
        std::vector<std::shared_ptr<observable::IObservable<ManagerServerWithManifest, MediaStatus>>> pairs;
        for (const auto& server : servers) {
            // The merged stream no longer tells which source a manifest came from, so each one is
            // paired with its server before merging.
            pairs.push_back(server->GetManifest()->Map<ManagerServerWithManifest>(
                [server](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                    return ManagerServerWithManifest(server, manifest);
                }));
        }
        const auto merged = std::make_shared<observable::MergeObservable<ManagerServerWithManifest, MediaStatus>>(
            pairs, factory->GetUtilities(), factory->GetUtilities()->GetDisposableFactory());
        // Progress of one gathering, shared by the callbacks of the merged stream. It is created
        // anew for each server list, so the counts of two lists never mix.
        struct Gathering {
            std::mutex mutex;
            int64_t outstanding = 0;
            ManagerGathered list;
        };
        const auto gathering = std::make_shared<Gathering>();
        // The countdown expects one manifest per server. With three servers it goes 3, 2, 1, 0 and
        // only the third manifest lets the list through; a server that never delivers one holds
        // the whole list back.
        gathering->outstanding = static_cast<int64_t>(servers.size());
        return merged
            ->Map<boost::optional<ManagerGathered>>([gathering](const ManagerServerWithManifest& entry) {
                // Manifests of different servers may arrive on different threads, so appending and
                // counting down happen under one lock. Otherwise two last arrivals could corrupt
                // the list or miss the zero.
                std::lock_guard<std::mutex> lock(gathering->mutex);
                gathering->list.push_back(entry);
                // The list is copied into the result while the lock is held; until the count
                // reaches zero an empty optional is passed on, which the filter below removes.
                return --gathering->outstanding == 0 ? boost::optional<ManagerGathered>(gathering->list)
                                                     : boost::optional<ManagerGathered>();
            })
            ->Filter([](const boost::optional<ManagerGathered>& complete) { return complete.is_initialized(); })
            ->Map<ManagerGathered>([](const boost::optional<ManagerGathered>& complete) { return *complete; });
    });
    return gathered->Map<ChunkServers>(
        [](const ManagerGathered& complete) { return ManagerSelectSameMediaTypes(complete); });
}

// Start and end are handed to the stream unchanged, and none leaves that side open. The filter
// runs on the bare servers, before any wrapping.
std::shared_ptr<HlsTimeShiftManager::ChunkServersObservable> HlsTimeShiftManager::CreateCachedChunkServers(
    const boost::optional<TimePoint>& start, const boost::optional<TimePoint>& end) const {
    const std::weak_ptr<const HlsTimeShiftManager> weakSelf = shared_from_this();
    const auto filtered = FilterChunkServersWithSameMediaTypes(hlsStream_->GetChunkServers(start, end));
    return filtered
        ->Map<ChunkServers>([weakSelf](const ChunkServers& servers) {
            // With the manager gone there are no options or factories to wrap with, so an empty
            // list is emitted and receivers have to cope with one.
            const auto self = weakSelf.lock();
            if (!self) {
                return ChunkServers();
            }
            const auto& factory = *self->chunkServerFactory_;
            // A configured timeout of zero or less selects the default instead of making requests
            // expire at once.
            const std::chrono::milliseconds timeout = self->options_.chunkRetrievalTimeout.count() > 0
                                                          ? self->options_.chunkRetrievalTimeout
                                                          : kDefaultChunkRetrievalTimeout;
            ChunkServers wrapped;
            for (const auto& server : servers) {
                // The layers are built from the inside out. The cache sits outside the retries, so
                // it stores what they finally deliver, and the timeout sits outside both, so one
                // limit spans the attempts and their delays together. The retry layer gets the
                // full list of unwrapped servers as its alternatives, and a predicate of its own
                // per rendition.
                const auto retrying = media::dvr::RetryingChunkServer::CreateRetryingChunkServer(
                    self->CreateChunkRetryPredicate(), server, servers, factory.GetObservableFactory(),
                    factory.GetDisposableFactory(), factory.GetLogger());
                const auto caching = factory.CreateCachingChunkServer(retrying, kChunkCacheLimit);
                const auto timing = factory.CreateTimeoutChunkServer(
                    caching, std::chrono::duration_cast<std::chrono::microseconds>(timeout));
                wrapped.push_back(std::make_shared<media::dvr::FailureFlaggingChunkServer>(
                    timing, factory.GetObservableFactory(), factory.GetLogger()));
            }
            return wrapped;
        })
        ->Take(1);
}

// The checks in the returned predicate run in a fixed order: manager gone, retries used up, error
// not worth repeating, other renditions, delayed repeat. The limit on retries has to come before
// the fallback branch, which would otherwise answer with another retry for any higher count.
media::dvr::RetryingChunkServer::ChunkRetryPredicate HlsTimeShiftManager::CreateChunkRetryPredicate() const {
    using Answer = observable::IObservable<ChunkRetryResponse, MediaStatus>;
    const std::weak_ptr<const HlsTimeShiftManager> weakSelf = shared_from_this();
    const std::shared_ptr<network::BackoffDelayCalculator> calculator =
        backoffDelayCalculatorFactory_->CreateBackoffDelayCalculator(
            network::BackoffDelayCalculatorFactory::kDefaultMaximumDelay);
    // Captured separately because the predicate must still return an answer after the manager, and
    // with it the way to its factory member, is gone.
    const auto ownFactory = observableFactory_;
    return [weakSelf, calculator, ownFactory](
               MediaStatus error, uint64_t retries, uint64_t index, const std::shared_ptr<IChunkServer>& failed,
               const media::dvr::RetryingChunkServer::BandwidthMap& candidates) -> std::shared_ptr<Answer> {
        const ChunkRetryResponse giveUp{ChunkRetryOption::kDoNotRetry, std::chrono::milliseconds(0), {}};
        const auto self = weakSelf.lock();
        if (!self) {
            return observable::ObservableOperators::Just<ChunkRetryResponse, MediaStatus>(*ownFactory, giveUp);
        }
        const auto& factory = *self->observableFactory_;
        if (retries >= kMaximumRetries) {
            TAVRIN_LOG(self->logger_, Warn)
                << *self << ": Exceeded maximum number of retry attempts [" << kMaximumRetries
                << "] while attempting to retrieve chunk index [" << index << "]";
            return observable::ObservableOperators::Just<ChunkRetryResponse, MediaStatus>(factory, giveUp);
        }
        // DeviceNotFound is the one error that leads to a retry; any other status ends the
        // attempts at once, whatever the count.
        if (error != MediaStatus::DeviceNotFound) {
            TAVRIN_LOG(self->logger_, Info)
                << *self << ": Failed to retrieve chunk index [" << index << "] with error [" << error << "]";
            return observable::ObservableOperators::Just<ChunkRetryResponse, MediaStatus>(factory, giveUp);
        }
        if (retries >= kRetriesOnSameRendition) {
            // Collects the candidates that the map lists before the failed server. With A, B and C
            // in that order and C failing, the list is A and B; if A fails it is empty, and if the
            // failed server is not in the map, all candidates are taken. They count as lower only
            // as long as the map iterates by ascending bandwidth.
            std::vector<std::shared_ptr<IChunkServer>> lower;
            for (const auto& candidate : candidates) {
                if (candidate.second == failed) {
                    break;
                }
                lower.push_back(candidate.second);
            }
            TAVRIN_LOG(self->logger_, Debug)
                << *self << ": Retrying chunk index [" << index << "] one last time after error [" << error
                << "] with no delay from [" << lower.size() << "] chunk servers";
            return observable::ObservableOperators::Just<ChunkRetryResponse, MediaStatus>(
                factory, ChunkRetryResponse{ChunkRetryOption::kRetry, std::chrono::milliseconds(0), lower});
        }
        // Early retries stay on the failed rendition, and the calculator derives the wait from the
        // retry count and the first delay.
        const std::chrono::milliseconds delay = calculator->CalculateDelay(retries, kFirstRetryDelay);
        TAVRIN_LOG(self->logger_, Debug) << *self << ": Retrying chunk index [" << index << "] after error [" << error
                                         << "] with delay [" << delay.count() << "ms]";
        return observable::ObservableOperators::Just<ChunkRetryResponse, MediaStatus>(
            factory, ChunkRetryResponse{ChunkRetryOption::kRetry, delay, {failed}});
    };
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
