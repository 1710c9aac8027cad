/*
 * Keeps the collaborators that DVR segments have in common, so that a caller supplies only what
 * differs from one segment to the next: the time window, the servers, the configuration and the
 * callbacks. The constructor stores the shared pointers, and they are never replaced afterwards.
 * CreateDvrSegment combines them with its arguments, and the getters lend them to other code.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Media/DVR/DvrSegment.h"
#include "Media/MediaStatus.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
namespace dvr {
// Declarations are enough because this header only stores and passes on shared pointers to these
// types; code that calls into them needs their own headers.
class ChunkMediaStreamFactory;
class ChunkReadyGateBuilder;
class DvrConfiguration;
class DvrSectionFactory;
class IChunkServer;

// Makes DVR segments. Hands out references to itself, so it is owned by a shared reference from creation.
class DvrSegmentFactory final : public std::enable_shared_from_this<DvrSegmentFactory> {
public:
    // Only copies the pointers and checks none of them, so a null argument goes unnoticed until it
    // is used. shared_from_this is not yet usable here, because no shared pointer owns the factory
    // during construction.
    DvrSegmentFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<media::dvr::ChunkMediaStreamFactory>& chunkMediaStreamFactory,
                      const std::shared_ptr<media::dvr::DvrSectionFactory>& dvrSectionFactory,
                      const std::shared_ptr<generic::IFactory<media::dvr::ChunkReadyGateBuilder, meta::TypeList<>>>&
                          chunkReadyGateBuilderFactory,
                      const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
                      const std::shared_ptr<network::ITimerFactory>& timerFactory,
                      const std::shared_ptr<logging::Logger>& logger)
        : observableFactory_(observableFactory),
          disposableFactory_(disposableFactory),
          chunkMediaStreamFactory_(chunkMediaStreamFactory),
          dvrSectionFactory_(dvrSectionFactory),
          chunkReadyGateBuilderFactory_(chunkReadyGateBuilderFactory),
          dispatcherFactory_(dispatcherFactory),
          timerFactory_(timerFactory),
          logger_(logger) {}

    using ChunkServerObservable = observable::IObservable<std::shared_ptr<IChunkServer>, MediaStatus>;

    // A segment over its own chunk queue and refetcher (which refetches from the refetch servers only
    // when the configuration enables it), already fetching its first section.
    std::shared_ptr<DvrSegment> CreateDvrSegment(
        const std::shared_ptr<observable::IObservable<boost::posix_time::ptime, std::exception>>& segmentStartTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServers,
        const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
        const std::shared_ptr<observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>>&
            desiredSegmentDuration,
        const std::shared_ptr<const DvrConfiguration>& dvrConfiguration,
        DvrSegment::StartPlayoutCallback&& startPlayoutCallback, DvrSegment::StoppedCallback&& stoppedCallback) const;

    // The getters return references to the factory's own fields. Such a reference is valid only
    // while the factory lives, so copy the shared pointer to keep the collaborator longer.
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    // The pointee is const here, unlike that of the other getters, which give access to a
    // modifiable object even through a const factory.
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::dvr::ChunkMediaStreamFactory>& GetChunkMediaStreamFactory() const {
        return chunkMediaStreamFactory_;
    }
    const std::shared_ptr<media::dvr::DvrSectionFactory>& GetDvrSectionFactory() const { return dvrSectionFactory_; }
    // Hands out a factory of builders, not one builder, so that each segment can have its gate
    // built separately. The empty TypeList means that making a builder takes no arguments.
    const std::shared_ptr<generic::IFactory<media::dvr::ChunkReadyGateBuilder, meta::TypeList<>>>&
    GetChunkReadyGateBuilderFactory() const {
        return chunkReadyGateBuilderFactory_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    // DvrSegment::CreateDvrSegment has no parameter for a timer factory, so a segment does not
    // receive this one directly.
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // All fields are const and set once, so reading the pointers from several threads needs no
    // lock. This covers the pointers only, not the objects behind them.
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::dvr::ChunkMediaStreamFactory> chunkMediaStreamFactory_;
    const std::shared_ptr<media::dvr::DvrSectionFactory> dvrSectionFactory_;
    // Converts to the pointer to const that DvrSegment takes, because its
    // ChunkReadyGateBuilderFactory names the same IFactory type. The two spellings have to change
    // together.
    const std::shared_ptr<generic::IFactory<media::dvr::ChunkReadyGateBuilder, meta::TypeList<>>>
        chunkReadyGateBuilderFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
