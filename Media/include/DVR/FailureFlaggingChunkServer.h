#pragma once

#include <memory>

#include "Media/DVR/IChunkServer.h"

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Turns every failed chunk retrieval of the decorated server into a FailedChunk that carries the
// failure, placed and timed by the decorated server's manifest: one per manifest it delivers after
// the failure. Manifests pass unchanged. No state; any thread.
class FailureFlaggingChunkServer final : public IChunkServer {
public:
    FailureFlaggingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                               const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                               const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

private:
    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
