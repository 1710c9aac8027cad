/*
 * Asks a list of chunk servers for their manifests, judges each manifest with a predicate and
 * publishes the accepted servers as one list. The constructor builds the whole pipeline: one
 * manifest stream per server, merged into a single stream, mapped to a verdict and filtered.
 * Accepted entries gather in a mutex-guarded vector shared by the handlers, and the list goes to
 * resultSubject_ when the merged stream completes. An error from the merged stream goes to the
 * subject instead.
 */
#include "Media/DVR/AcceptableChunkServerSearch.h"

#include <mutex>
#include <utility>

#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/SwitchingChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {

SwitchingChunkServer::FindAcceptableChunkServersJob::FindAcceptableChunkServersJob(
    const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
    const ChunkServerManifestAcceptingPredicate& predicate,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
    : resultSubject_(observableFactory->CreateBehaviorSubject<Results, MediaStatus>()) {
    // An empty list returns before anything is subscribed, so this constructor sends the subject
    // nothing.
    if (chunkServers.empty()) {
        return;
    }
    using Input = std::pair<ChunkServerWithManifest, ChunkServerManifestAcceptingPredicate>;
    std::vector<std::shared_ptr<observable::IObservable<Input, MediaStatus>>> streams;
    streams.reserve(chunkServers.size());
    for (const std::shared_ptr<IChunkServer>& server : chunkServers) {
        // Take(1) ends each stream after its first manifest, so a server that keeps publishing
        // updates cannot hold back the completion that releases the list.
        streams.push_back(
            server->GetManifest()
                ->Map<Input>([server, predicate](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                    return Input(ChunkServerWithManifest{server, manifest}, predicate);
                })
                ->Take(1));
    }
    const auto& utilities = observableFactory->GetUtilities();
    const auto merged = std::make_shared<observable::MergeObservable<Input, MediaStatus>>(
        streams, utilities, utilities->GetDisposableFactory());
    const auto judged =
        merged
            ->Map<ChunkServerWithManifestAndPredicateResult>([](const Input& input) {
                // An empty predicate accepts every manifest.
                const ChunkServerManifestAcceptingPredicateResult result =
                    input.second ? input.second(input.first.manifest)
                                 : ChunkServerManifestAcceptingPredicateResult{true, 0};
                return ChunkServerWithManifestAndPredicateResult{input.first.chunkServer, input.first.manifest, result};
            })
            ->Filter([](const ChunkServerWithManifestAndPredicateResult& result) {
                return result.predicateResult.isAccepted;
            });
    struct Accepted {
        std::mutex mutex;
        Results newestLast;
    };
    const auto accepted = std::make_shared<Accepted>();
    // The handlers hold the subject weakly, so a pending subscription does not keep it alive; once
    // it is gone, results and errors are dropped.
    const std::weak_ptr<observable::ISubject<Results, MediaStatus>> subject = resultSubject_;
    subscription_ = judged->Subscribe(observable::Subscriber<ChunkServerWithManifestAndPredicateResult, MediaStatus>(
        [accepted](const ChunkServerWithManifestAndPredicateResult& result) {
            std::lock_guard<std::mutex> lock(accepted->mutex);
            accepted->newestLast.push_back(result);
        },
        [accepted, subject] {
            Results results;
            {
                std::lock_guard<std::mutex> lock(accepted->mutex);
                // Copies in reverse: servers accepted in the order A, B, C are published as C, B,
                // A.
                results.assign(accepted->newestLast.rbegin(), accepted->newestLast.rend());
            }
            if (const auto alive = subject.lock()) {
                alive->OnNext(results);
            }
        },
        [subject](const MediaStatus& status) {
            if (const auto alive = subject.lock()) {
                alive->OnError(status);
            }
        }));
}

// Ends the subscription before any member is destroyed, whatever order the members are declared
// in.
SwitchingChunkServer::FindAcceptableChunkServersJob::~FindAcceptableChunkServersJob() {
    subscription_.reset();
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
