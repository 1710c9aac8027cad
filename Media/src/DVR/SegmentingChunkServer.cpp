/*
 * Cuts a recording's manifest down to the chunks that overlap a window with a fixed start and a
 * changing length, and serves chunks within that range. Initialize joins the wrapped server's
 * manifests with the durations, runs Segment on each pair and publishes the outcome through
 * manifestSubject_. GetManifest hands that subject out, and GetChunk waits on it to check an index
 * before asking the wrapped server. Chunk indices keep their original numbers, so they are
 * forwarded unchanged. Initialize must run once a shared pointer owns the server, as its callbacks
 * hold weak references.
 */
#include "Media/DVR/SegmentingChunkServer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/System/Checks.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <limits>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

struct SegmentingDurationText {
    const boost::optional<std::chrono::microseconds>& duration;
};

std::ostream& operator<<(std::ostream& stream, const SegmentingDurationText& text) {
    if (text.duration) {
        return stream << text.duration->count() << "us";
    }
    return stream << "N/A";
}

boost::posix_time::ptime SegmentingAdd(const boost::posix_time::ptime& time, std::chrono::microseconds duration) {
    // The largest count stands for a window without end. Adding it as a number could overflow the
    // time, while positive infinity is later than any finite chunk end.
    if (duration.count() == std::numeric_limits<int64_t>::max()) {
        return boost::posix_time::ptime(boost::posix_time::pos_infin);
    }
    return time + boost::posix_time::microseconds(duration.count());
}

}  // namespace

std::shared_ptr<IChunkServer> SegmentingChunkServer::CreateSegmentingChunkServer(
    const std::shared_ptr<IChunkServer>& chunkServer, const boost::posix_time::ptime& segmentStartTime,
    const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    const auto server = std::make_shared<SegmentingChunkServer>(chunkServer, segmentStartTime, observableFactory,
                                                                disposableFactory, logger);
    server->Initialize(desiredSegmentDuration);
    return server;
}

// Durations start with an empty value, so a manifest can be segmented without an upper bound
// before a duration arrives. The manifest subject starts with nothing, so GetChunk waits for the
// first segmented manifest.
SegmentingChunkServer::SegmentingChunkServer(
    const std::shared_ptr<IChunkServer>& chunkServer, const boost::posix_time::ptime& segmentStartTime,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : chunkServer_(chunkServer),
      segmentStartTime_(segmentStartTime),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      manifestSubject_(observableFactory->CreateBehaviorSubject<Manifest, MediaStatus>()),
      desiredDurationSubject_(observableFactory->CreateBehaviorSubject<Duration, MediaStatus>(Duration())) {}

SegmentingChunkServer::~SegmentingChunkServer() {
    desiredDurationSubscription_.reset();
    manifestSubscription_.reset();
}

void SegmentingChunkServer::Initialize(const std::shared_ptr<DurationObservable>& desiredSegmentDuration) {
    const std::weak_ptr<observable::ISubject<Duration, MediaStatus>> durations = desiredDurationSubject_;
    // Subscribed before the manifest, so a duration delivered at once replaces the empty default
    // before the first segmentation. Completion is not forwarded: the last duration stays in
    // force.
    desiredDurationSubscription_ = desiredSegmentDuration->Subscribe(observable::Subscriber<Duration, std::exception>(
        [durations](const Duration& duration) {
            if (const auto subject = durations.lock()) {
                subject->OnNext(duration);
            }
        },
        [] {},
        [](const std::exception& exception) {
            TAVRIN_DEBUG_ASSERT(
                false, "Segment duration observable is never expected to fail. Got exception: " << exception.what());
        }));

    const std::weak_ptr<const SegmentingChunkServer> weak = shared_from_this();
    const auto factory = observableFactory_;
    using Pair = std::pair<Manifest, Duration>;
    // A newer manifest drops the pairing of the older one, and each new duration repeats the
    // pairing: a manifest that meets an empty duration and then 30 s is segmented twice.
    const auto paired = chunkServer_->GetManifest()->FlatMapLatest<Pair>(
        [weak, factory](const Manifest& manifest) -> std::shared_ptr<observable::IObservable<Pair, MediaStatus>> {
            const auto server = weak.lock();
            if (!server) {
                return observable::ObservableOperators::Empty<Pair, MediaStatus>(*factory);
            }
            return server->desiredDurationSubject_->Map<Pair>(
                [manifest](const Duration& duration) { return Pair(manifest, duration); });
        });
    const auto segmented =
        paired->FlatMapLatest<Manifest>([weak, factory](const Pair& pair) -> std::shared_ptr<ManifestObservable> {
            const auto server = weak.lock();
            if (!server) {
                return observable::ObservableOperators::Empty<Manifest, MediaStatus>(*factory);
            }
            return server->Segment(pair.first, pair.second);
        });
    const std::weak_ptr<observable::ISubject<Manifest, MediaStatus>> target = manifestSubject_;
    manifestSubscription_ = segmented->Subscribe(observable::Subscriber<Manifest, MediaStatus>(
        [target](const Manifest& manifest) {
            if (const auto subject = target.lock()) {
                subject->OnNext(manifest);
            }
        },
        [target] {
            if (const auto subject = target.lock()) {
                subject->OnCompleted();
            }
        },
        [target](const MediaStatus& status) {
            if (const auto subject = target.lock()) {
                subject->OnError(status);
            }
        }));
}

// Gives a stream with one cut manifest, or the error SettingNotSupported when the window's start
// cannot be placed in the recording.
std::shared_ptr<IChunkServer::ManifestObservable> SegmentingChunkServer::Segment(const Manifest& manifest,
                                                                                 const Duration& duration) const {
    const auto fail = [this] {
        return observable::ObservableOperators::Throw<Manifest, MediaStatus>(*observableFactory_,
                                                                             MediaStatus::SettingNotSupported);
    };
    // A null manifest fails without a log line, as there is nothing to print.
    if (!manifest || !manifest->startUniversalTime || !manifest->chunkDurations) {
        if (manifest) {
            TAVRIN_LOG(logger_, Warn) << *this << ": attempting to segment a manifest [" << *manifest
                                      << "], which is missing a start time and/or chunk duration information, with a "
                                         "desired segment duration of ["
                                      << SegmentingDurationText{duration} << "]";
        }
        return fail();
    }
    const auto failed = [&] {
        TAVRIN_LOG(logger_, Warn) << *this << ": failed to segment a manifest [" << *manifest
                                  << "] with a desired segment duration of [" << SegmentingDurationText{duration}
                                  << "]";
        return fail();
    };
    const auto first = manifest->chunkIndexRange.first;
    const auto last = manifest->chunkIndexRange.second;
    const auto& durations = *manifest->chunkDurations;
    // A manifest with fewer durations than indices cannot be placed on the timeline.
    if (last < first || durations.size() < last - first + 1) {
        if (last >= first) {
            TAVRIN_LOG(logger_, Warn) << *this << ": manifest [" << *manifest << "] holds [" << durations.size()
                                      << "] chunk durations for [" << (last - first + 1) << "] chunk indices";
        }
        return failed();
    }
    if (*manifest->startUniversalTime > segmentStartTime_) {
        return failed();
    }
    auto start = *manifest->startUniversalTime;
    auto lastStart = start;
    boost::optional<uint64_t> firstKept;
    for (uint64_t index = first; index <= last; ++index) {
        const auto end = start + boost::posix_time::microseconds(durations[index - first].count());
        // Strict, so a chunk that ends exactly at the window's start is skipped. With 2 s chunks
        // 10 to 12 from time 0 and a start at 3 s, chunk 10 ends at 2 s and chunk 11 at 4 s, so 11
        // is kept and start stays at 2 s.
        if (end > segmentStartTime_) {
            firstKept = index;
            break;
        }
        lastStart = start;
        start = end;
        // Leaves before ++index, which would wrap to 0 and keep the loop going if last were the
        // largest uint64_t.
        if (index == last) {
            break;
        }
    }
    // The window is closed at its end, so a start exactly at the end of the recording is held by the
    // last chunk: a seek to the very end lands there instead of leaving the section nothing to fetch.
    if (!firstKept && start == segmentStartTime_) {
        firstKept = last;
        // The loop has moved start past the last chunk, so it goes back: with the same chunks, a
        // window start at 6 s keeps chunk 12, which begins at 4 s.
        start = lastStart;
    }
    if (!firstKept) {
        return failed();
    }
    // The cut manifest begins where its first chunk begins, which can be earlier than
    // segmentStartTime_, so that start time and durations still fit together.
    const auto firstStart = start;
    // Measured from the requested start, not from firstStart: 3 s plus a duration of 2 s ends at 5
    // s, not at 4 s.
    const auto windowEnd = SegmentingAdd(
        segmentStartTime_, duration ? *duration : std::chrono::microseconds(std::numeric_limits<int64_t>::max()));
    std::vector<std::chrono::microseconds> kept;
    kept.reserve(durations.size());
    uint64_t lastKept = *firstKept;
    for (uint64_t index = *firstKept; index <= last; ++index) {
        kept.push_back(durations[index - first]);
        const auto end = start + boost::posix_time::microseconds(durations[index - first].count());
        lastKept = index;
        // The chunk that reaches the window's end is included. For a window from 3 s to 5 s chunk
        // 11 ends at 4 s and chunk 12 at 6 s, so 11 and 12 stay. At least one chunk is kept, even
        // for a duration of zero.
        if (end >= windowEnd || index == last) {
            break;
        }
        start = end;
    }
    const auto segmented = std::make_shared<const ChunkServerManifest>(
        manifest->mediaTypes, std::make_pair(*firstKept, lastKept), std::move(kept), firstStart,
        manifest->averageBandwidth, manifest->frameRate, manifest->resolution);
    TAVRIN_LOG(logger_, Info) << *this << ": successfully segmented manifest [" << *manifest << "] into [" << *segmented
                              << "] with a desired segment duration of [" << SegmentingDurationText{duration} << "]";
    // Sends the manifest during the subscribe call and does not complete, so there is nothing to
    // cancel afterwards.
    return observableFactory_->CreateObservable<Manifest, MediaStatus>(
        [segmented](const std::shared_ptr<observable::ISubscriber<Manifest, MediaStatus>>& subscriber) {
            subscriber->OnNext(segmented);
            return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
        });
}

std::shared_ptr<IChunkServer::ManifestObservable> SegmentingChunkServer::GetManifest() const {
    return manifestSubject_;
}

std::shared_ptr<IChunkServer::ChunkObservable> SegmentingChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    const std::weak_ptr<const SegmentingChunkServer> weak = shared_from_this();
    const auto factory = observableFactory_;
    // The lambda's captures are const, so the function sits behind a shared pointer, from which it
    // can be moved out when the request is forwarded.
    auto predicate = std::make_shared<std::function<bool()>>(std::move(retrieveChunkWhenReady));
    // Take(1) ties a request to one segmented manifest; a later change of the window does not
    // touch a request under way.
    return manifestSubject_->Take(1)->FlatMapLatest<std::shared_ptr<const IChunk>>(
        [weak, factory, index, predicate](const Manifest& segmented) -> std::shared_ptr<ChunkObservable> {
            const auto server = weak.lock();
            if (!server) {
                return observable::ObservableOperators::Empty<std::shared_ptr<const IChunk>, MediaStatus>(*factory);
            }
            const auto first = segmented->chunkIndexRange.first;
            const auto last = segmented->chunkIndexRange.second;
            // Both ends belong to the range. With 11 to 12 kept, index 10 is refused although the
            // wrapped server's manifest lists it.
            if (index < first || index > last) {
                TAVRIN_LOG(server->logger_, Warn)
                    << *server << ": attempting to access non-existent chunk index [" << index
                    << "]. Valid index range is [" << first << ".." << last << "]";
                return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, MediaStatus>(
                    *factory, MediaStatus::SettingNotSupported);
            }
            return server->chunkServer_->GetChunk(index, std::move(*predicate))
                ->Map<std::shared_ptr<const IChunk>>([segmented](const std::shared_ptr<const IChunk>& chunk) {
                    // Hands the chunk the same cut manifest that its index was checked against; a
                    // null chunk is passed on as it is.
                    return chunk ? chunk->UpdateManifest(segmented) : chunk;
                });
        });
}

void SegmentingChunkServer::Print(std::ostream* stream) const {
    *stream << "SegmentingChunkServer[this=" << static_cast<const void*>(this) << ", segmentStartTime=";
    logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, segmentStartTime_);
    *stream << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
