#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/DVR/IChunkServer.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Fails a chunk request with Timeout when the wrapped server has not answered within the time-out after
// subscription; each subscription runs its own race. A time-out that is absent or below 1 us disables it.
class TimeoutChunkServer final : public IChunkServer {
public:
    using TimeoutObservable = observable::IObservable<boost::optional<std::chrono::microseconds>, MediaStatus>;

    TimeoutChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                       const std::shared_ptr<TimeoutObservable>& timeout,
                       const std::shared_ptr<const observable::ObservableFactory>& observableFactory);

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;

private:
    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<TimeoutObservable> timeout_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
