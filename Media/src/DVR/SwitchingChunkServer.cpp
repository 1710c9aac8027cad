#include "Media/DVR/SwitchingChunkServer.h"

#include <algorithm>

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"

namespace tavrin {
namespace media {
namespace dvr {

SwitchingChunkServer::SwitchingChunkServer(
    const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
    : chunkServers_(chunkServers),
      observableFactory_(observableFactory),
      currentChunkServerSubject_(
          observableFactory->CreateBehaviorSubject<std::shared_ptr<IChunkServer>, MediaStatus>()) {}

SwitchingChunkServer::~SwitchingChunkServer() {
    predicateSubscription_.reset();
    currentChunkServerSubscription_.reset();
}

std::shared_ptr<SwitchingChunkServer> SwitchingChunkServer::CreateSwitchingChunkServer(
    const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
    const std::shared_ptr<PredicateObservable>& predicates,
    const std::shared_ptr<ChunkServerSubject>& chunkServerSubject,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory) {
    std::shared_ptr<SwitchingChunkServer> server(new SwitchingChunkServer(chunkServers, observableFactory));
    server->Initialize(predicates, chunkServerSubject);
    return server;
}

std::shared_ptr<IChunkServer> SwitchingChunkServer::SelectChunkServer(
    const FindAcceptableChunkServersJob::Results& accepted) {
    FindAcceptableChunkServersJob::Results sorted = accepted;
    std::stable_sort(sorted.begin(), sorted.end(), std::greater<ChunkServerWithManifestAndPredicateResult>());
    const int32_t best = sorted.front().predicateResult.preference;
    std::shared_ptr<IChunkServer> result;
    // Until an entry with a bandwidth is taken, each entry replaces the one before.
    bool haveBestBandwidth = false;
    uint64_t bestBandwidth = 0;
    for (const auto& entry : sorted) {
        if (entry.predicateResult.preference != best) {
            break;
        }
        const boost::optional<uint64_t>& bandwidth = entry.manifest->averageBandwidth;
        if (!haveBestBandwidth || (bandwidth && *bandwidth > bestBandwidth)) {
            result = entry.chunkServer;
            haveBestBandwidth = bandwidth.has_value();
            bestBandwidth = bandwidth.value_or(0);
        }
    }
    return result;
}

void SwitchingChunkServer::Initialize(const std::shared_ptr<PredicateObservable>& predicates,
                                      const std::shared_ptr<ChunkServerSubject>& chunkServerSubject) {
    using Results = FindAcceptableChunkServersJob::Results;
    const std::weak_ptr<SwitchingChunkServer> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    const auto mapped =
        observable::ObservableOperators::MapWithError<ChunkServerManifestAcceptingPredicate, MediaStatus,
                                                      ChunkServerManifestAcceptingPredicate, std::exception>(
            predicates, [](const ChunkServerManifestAcceptingPredicate& predicate) { return predicate; },
            [](const std::exception&) { return MediaStatus::Failed; });
    const auto selected =
        mapped
            ->FlatMapLatest<Results>([weakSelf, factory](const ChunkServerManifestAcceptingPredicate& predicate) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<Results, MediaStatus>(*factory);
                }
                const auto job =
                    std::make_shared<FindAcceptableChunkServersJob>(self->chunkServers_, predicate, factory);
                // The filter holds the job: the search lives while its result is followed.
                return job->GetResults()->Filter([job](const Results& results) { return !results.empty(); });
            })
            ->Map<std::shared_ptr<IChunkServer>>([](const Results& results) { return SelectChunkServer(results); });
    const std::weak_ptr<ChunkServerSubject> current = currentChunkServerSubject_;
    predicateSubscription_ = selected->Subscribe(observable::Subscriber<std::shared_ptr<IChunkServer>, MediaStatus>(
        [current](const std::shared_ptr<IChunkServer>& server) {
            if (const auto alive = current.lock()) {
                alive->OnNext(server);
            }
        },
        [] {},
        [current](const MediaStatus& status) {
            if (const auto alive = current.lock()) {
                alive->OnError(status);
            }
        }));
    const std::weak_ptr<ChunkServerSubject> caller = chunkServerSubject;
    currentChunkServerSubscription_ =
        currentChunkServerSubject_->Subscribe(observable::Subscriber<std::shared_ptr<IChunkServer>, MediaStatus>(
            [caller](const std::shared_ptr<IChunkServer>& server) {
                if (const auto alive = caller.lock()) {
                    alive->OnNext(server);
                }
            },
            [caller] {
                if (const auto alive = caller.lock()) {
                    alive->OnCompleted();
                }
            },
            [caller](const MediaStatus& status) {
                if (const auto alive = caller.lock()) {
                    alive->OnError(status);
                }
            }));
}

std::shared_ptr<IChunkServer::ManifestObservable> SwitchingChunkServer::GetManifest() const {
    return currentChunkServerSubject_->FlatMapLatest<std::shared_ptr<const ChunkServerManifest>>(
        [](const std::shared_ptr<IChunkServer>& server) { return server->GetManifest(); });
}

std::shared_ptr<IChunkServer::ChunkObservable> SwitchingChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    const auto retrieve = std::make_shared<std::function<bool()>>(std::move(retrieveChunkWhenReady));
    return currentChunkServerSubject_->Take(1)->FlatMapLatest<std::shared_ptr<const IChunk>>(
        [index, retrieve](const std::shared_ptr<IChunkServer>& server) {
            return server->GetChunk(index, std::move(*retrieve));
        });
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
