#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/DVR/ChunkWithInfo.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/MediaStatus.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Requests the chunks of a chunk server one after another, from the first index of its first manifest,
// holding back while the consumer has queued enough media or a pause is requested. Immutable; built by
// ChunkFlingerBuilder.
class ChunkFlinger final : public std::enable_shared_from_this<ChunkFlinger> {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;
    using PauseObservable = observable::IObservable<bool, MediaStatus>;
    using ChunkObservable = observable::IObservable<ChunkWithInfo, MediaStatus>;

    ChunkFlinger(const std::shared_ptr<IChunkServer>& chunkServer,
                 const std::shared_ptr<DurationObservable>& maximumDurationToReadAhead,
                 const std::shared_ptr<PauseObservable>& pause,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                 const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                 const std::shared_ptr<logging::Logger>& logger);

    // A cold observable: every subscription runs its own retrieval from the first index. The amount of
    // queued data is the media the consumer holds and has not played yet. Events arrive on the threads
    // that deliver the chunk server's manifests and chunks.
    std::shared_ptr<ChunkObservable> GetChunks(const std::shared_ptr<DurationObservable>& amountOfQueuedData) const;

private:
    class ChunkFlingingJob;

    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<DurationObservable> maximumDurationToReadAhead_;
    const std::shared_ptr<PauseObservable> pause_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
