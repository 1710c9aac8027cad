/*
 * Gathers the constructor arguments of a ChunkFlinger in two steps: the shared helpers are fixed
 * when the builder is made, while the chunk server and the two observables arrive through With
 * calls that return a builder reference for chaining. Build comes last and is const, so it leaves
 * the settings in place, and a later Build starts from them unless a With call replaced them in
 * between.
 */
#pragma once

#include "Media/DVR/ChunkFlinger.h"
#include "Media/DVR/IChunkServer.h"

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
// Builds the chunk flingers of DVR sections.
class ChunkFlingerBuilder final {
public:
    ChunkFlingerBuilder(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                        const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          observableFactory_(observableFactory),
          timeProvider_(timeProvider),
          logger_(logger) {}

    // Refers to the builder's own member, so it is valid only while the builder lives; copy the
    // shared pointer to keep the factory longer.
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Call this before Build. The builder holds no lock, so the caller has to order setting and
    // building when several threads take part.
    ChunkFlingerBuilder& WithChunkServer(const std::shared_ptr<IChunkServer>& chunkServer);
    ChunkFlingerBuilder& WithMaximumDurationToReadAheadObservable(
        const std::shared_ptr<ChunkFlinger::DurationObservable>& maximumDurationToReadAhead);
    ChunkFlingerBuilder& WithPauseObservable(const std::shared_ptr<ChunkFlinger::PauseObservable>& pause);

    // Needs a chunk server. Without a read-ahead observable every retrieval reads 10 s ahead; without a
    // pause observable it never pauses.
    std::shared_ptr<ChunkFlinger> Build() const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // This and the two members below are not const like the helpers above, and they stay null
    // until their With call.
    std::shared_ptr<IChunkServer> chunkServer_;
    std::shared_ptr<ChunkFlinger::DurationObservable> maximumDurationToReadAhead_;
    std::shared_ptr<ChunkFlinger::PauseObservable> pause_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
