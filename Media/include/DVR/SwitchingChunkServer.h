#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "Common/Observable/IObservable.h"
#include "Media/DVR/AcceptableChunkServerSearch.h"
#include "Media/DVR/IChunkServer.h"

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Serves from whichever candidate the current acceptance predicate prefers: every new predicate
// searches the candidates' first manifests, and of the accepted ones the highest preference, then the
// highest average bandwidth, becomes current. Manifests follow the current server; a chunk request
// stays with the server current when it was subscribed. No threads of its own.
class SwitchingChunkServer final : public IChunkServer, public std::enable_shared_from_this<SwitchingChunkServer> {
public:
    using PredicateObservable = observable::IObservable<ChunkServerManifestAcceptingPredicate, std::exception>;
    using ChunkServerSubject = observable::ISubject<std::shared_ptr<IChunkServer>, MediaStatus>;

    struct ChunkServerWithManifest {
        std::shared_ptr<IChunkServer> chunkServer;
        std::shared_ptr<const ChunkServerManifest> manifest;
    };

    struct ChunkServerWithManifestAndPredicateResult {
        std::shared_ptr<IChunkServer> chunkServer;
        std::shared_ptr<const ChunkServerManifest> manifest;
        ChunkServerManifestAcceptingPredicateResult predicateResult;

        bool operator<(const ChunkServerWithManifestAndPredicateResult& other) const {
            return predicateResult.preference < other.predicateResult.preference;
        }
        bool operator>(const ChunkServerWithManifestAndPredicateResult& other) const { return other < *this; }
    };

    // One search: the candidates' first manifests judged by one predicate, published once as the
    // accepted ones (newest first), or as the first manifest error. Ends its work when destroyed.
    class FindAcceptableChunkServersJob final {
    public:
        using Results = std::vector<ChunkServerWithManifestAndPredicateResult>;

        FindAcceptableChunkServersJob(const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
                                      const ChunkServerManifestAcceptingPredicate& predicate,
                                      const std::shared_ptr<const observable::ObservableFactory>& observableFactory);
        ~FindAcceptableChunkServersJob();
        FindAcceptableChunkServersJob(const FindAcceptableChunkServersJob&) = delete;
        FindAcceptableChunkServersJob& operator=(const FindAcceptableChunkServersJob&) = delete;

        std::shared_ptr<observable::IObservable<Results, MediaStatus>> GetResults() const { return resultSubject_; }

    private:
        const std::shared_ptr<observable::ISubject<Results, MediaStatus>> resultSubject_;
        std::unique_ptr<disposable::IDisposable> subscription_;
    };

    static std::shared_ptr<SwitchingChunkServer> CreateSwitchingChunkServer(
        const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
        const std::shared_ptr<PredicateObservable>& predicates,
        const std::shared_ptr<ChunkServerSubject>& chunkServerSubject,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory);
    ~SwitchingChunkServer() override;

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

    // Highest preference, then highest average bandwidth (a missing one never wins over a known one).
    static std::shared_ptr<IChunkServer> SelectChunkServer(const FindAcceptableChunkServersJob::Results& accepted);

private:
    SwitchingChunkServer(const std::vector<std::shared_ptr<IChunkServer>>& chunkServers,
                         const std::shared_ptr<const observable::ObservableFactory>& observableFactory);
    void Initialize(const std::shared_ptr<PredicateObservable>& predicates,
                    const std::shared_ptr<ChunkServerSubject>& chunkServerSubject);

    const std::vector<std::shared_ptr<IChunkServer>> chunkServers_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<ChunkServerSubject> currentChunkServerSubject_;
    std::unique_ptr<disposable::IDisposable> predicateSubscription_;
    std::unique_ptr<disposable::IDisposable> currentChunkServerSubscription_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
