#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Media/DVR/IChunkServer.h"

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
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// Narrows another chunk server's manifest to the window that starts at a fixed time and lasts a
// desired (changing, possibly absent) duration, rounded out to whole chunks. Indices keep their
// values; a chunk outside the window fails with SettingNotSupported.
class SegmentingChunkServer final : public IChunkServer,
                                    public system::IPrintable,
                                    public std::enable_shared_from_this<SegmentingChunkServer> {
public:
    using DurationObservable = observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>;

    static std::shared_ptr<IChunkServer> CreateSegmentingChunkServer(
        const std::shared_ptr<IChunkServer>& chunkServer, const boost::posix_time::ptime& segmentStartTime,
        const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    SegmentingChunkServer(const std::shared_ptr<IChunkServer>& chunkServer,
                          const boost::posix_time::ptime& segmentStartTime,
                          const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<logging::Logger>& logger);
    ~SegmentingChunkServer() override;

    std::shared_ptr<ManifestObservable> GetManifest() const override;
    // Cold, meant to be subscribed once: the predicate goes to the wrapped server with the first.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                              std::function<bool()>&& retrieveChunkWhenReady) const override;
    void Print(std::ostream* stream) const override;

private:
    using Manifest = std::shared_ptr<const ChunkServerManifest>;
    using Duration = boost::optional<std::chrono::microseconds>;

    void Initialize(const std::shared_ptr<DurationObservable>& desiredSegmentDuration);
    std::shared_ptr<ManifestObservable> Segment(const Manifest& manifest, const Duration& duration) const;

    const std::shared_ptr<IChunkServer> chunkServer_;
    const boost::posix_time::ptime segmentStartTime_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<Manifest, MediaStatus>> manifestSubject_;
    const std::shared_ptr<observable::ISubject<Duration, MediaStatus>> desiredDurationSubject_;
    std::unique_ptr<disposable::IDisposable> manifestSubscription_;
    std::unique_ptr<disposable::IDisposable> desiredDurationSubscription_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
