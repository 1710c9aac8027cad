#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "Common/Observable/IObservable.h"
#include "Common/System/BitsPerSecond.h"
#include "Common/System/IPrintable.h"
#include "Media/DVR/IChunkServer.h"

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

enum class ChunkRetryOption : uint32_t {
    // Fail with the latest failure.
    kDoNotRetry = 0,
    // Try again on the response's servers after its delay.
    kRetry = 1,
};

std::ostream& operator<<(std::ostream& stream, const ChunkRetryOption& option);

struct ChunkRetryResponse {
    ChunkRetryOption option;
    std::chrono::milliseconds delay;
    std::vector<std::shared_ptr<IChunkServer>> chunkServers;
};

// Serves every chunk from the primary; when a request fails, asks the retry predicate whether to give
// up or to try the same index again on the servers it names, raced (the first to answer wins, the
// others are cancelled; all failing asks again). The predicate sees the average bandwidths of the
// candidates whose media types equal the primary's, collected once from their first manifests.
class RetryingChunkServer final : public IChunkServer,
                                  public system::IPrintable,
                                  public std::enable_shared_from_this<RetryingChunkServer> {
public:
    using BandwidthMap = std::map<system::BitsPerSecond, std::shared_ptr<IChunkServer>>;
    using ChunkRetryResponseObservable = observable::IObservable<ChunkRetryResponse, MediaStatus>;
    // (failure, retry attempts started so far, index, primary, bandwidth map).
    using ChunkRetryPredicate = std::function<std::shared_ptr<ChunkRetryResponseObservable>(
        MediaStatus, uint64_t, uint64_t, const std::shared_ptr<IChunkServer>&, const BandwidthMap&)>;

    // candidates must not be empty.
    static std::shared_ptr<RetryingChunkServer> CreateRetryingChunkServer(
        ChunkRetryPredicate&& retryPredicate, const std::shared_ptr<IChunkServer>& primary,
        const std::vector<std::shared_ptr<IChunkServer>>& candidates,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~RetryingChunkServer() override;

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t chunkIndex,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;
    void Print(std::ostream* stream) const override;

private:
    RetryingChunkServer(ChunkRetryPredicate&& retryPredicate, const std::shared_ptr<IChunkServer>& primary,
                        const std::vector<std::shared_ptr<IChunkServer>>& candidates,
                        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                        const std::shared_ptr<logging::Logger>& logger);

    void Initialize();
    std::shared_ptr<ChunkObservable> RetryChunk(uint64_t chunkIndex,
                                                const std::function<bool()>& retrieveChunkWhenReady, MediaStatus status,
                                                const std::shared_ptr<uint64_t>& attemptCounter) const;
    std::shared_ptr<ChunkObservable> StartRetryAttempt(uint64_t chunkIndex,
                                                       const std::function<bool()>& retrieveChunkWhenReady,
                                                       const ChunkRetryResponse& response,
                                                       const std::shared_ptr<uint64_t>& attemptCounter) const;

    const ChunkRetryPredicate retryPredicate_;
    const std::shared_ptr<IChunkServer> primary_;
    const std::vector<std::shared_ptr<IChunkServer>> candidates_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<BandwidthMap, MediaStatus>> bandwidthMapSubject_;
    std::unique_ptr<disposable::IDisposable> manifestSubscription_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
