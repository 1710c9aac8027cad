/*
 * Builds time shifts for an HLS stream, starting either at an absolute time or at an offset from
 * the stream's beginning or end. Both entry points obtain a shared server list and derive a start
 * time from it, then meet in CreateNewTimeShift. There the servers are joined into one switching
 * server steered by the manager's predicate and the replay's bandwidth limit, and a context is
 * registered under a fresh identifier. That identifier ties the start, stop and destruction
 * callbacks back to the context. The callbacks hold the manager weakly and do nothing, or report
 * it as gone, once it no longer exists.
 */
#include "Api/Kovra/HlsTimeShiftManager.h"

#include "Api/Kovra/NotifyOnDestructionTimeShiftDecorator.h"
#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftRenditionPredicates.h"
#include "Common/Observable/ObservableOperators.h"
#include "Sdk/Api/Kovra/HardwareAcceleratedDecodingModeConverter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrConfigurationBuilder.h"
#include "Media/DVR/HLS/IHlsStream.h"
#include "Media/DVR/SwitchingChunkServer.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using media::MediaStatus;
using media::dvr::ChunkServerManifest;
using tavrin::common::RequestStatus;

namespace {

// The renditions' servers shared by a time shift's start time and its segment. The gathered list completes
// once it is given, and a shared stream that has completed replays only its completion to a later
// subscriber: held open, every subscriber that joins while the list is shared receives the list itself.
std::shared_ptr<HlsTimeShiftManager::ChunkServersObservable> HlsTimeShiftCreationShared(
    const std::shared_ptr<HlsTimeShiftManager::ChunkServersObservable>& chunkServers,
    const std::shared_ptr<const observable::ObservableFactory>& factory) {
    using Servers = HlsTimeShiftManager::ChunkServers;
    // The inner observable emits the list and does not complete, so the completion of the source,
    // which ends after one list, does not reach the subscribers. Sharing also spares a second
    // round of manifests and wrappers when both the start time and the switching server subscribe.
    return chunkServers
        ->FlatMapLatest<Servers>([factory](const Servers& servers) {
            return factory->CreateObservable<Servers, MediaStatus>(
                [servers](const std::shared_ptr<observable::ISubscriber<Servers, MediaStatus>>& subscriber) {
                    subscriber->OnNext(servers);
                    // Nothing runs after the list has been handed over, so there is nothing to
                    // release on unsubscribing; the null disposable just satisfies the interface.
                    return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
                });
        })
        ->ShareReplayLatestWhileConnected();
}

}  // namespace

// The start time is not known yet when this returns: it is an observable that resolves once the
// first server's manifest is there. No time range is requested, since the offset can be resolved
// only against the whole stream.
std::shared_ptr<tavrin::kovra::TimeShift> HlsTimeShiftManager::CreateNewTimeShiftAtOffset(
    const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin, const Observers& videoObservers,
    const Observers& audioObservers, const std::shared_ptr<MutedObservable>& audioMuted) {
    const std::weak_ptr<HlsTimeShiftManager> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    const auto chunkServers = HlsTimeShiftCreationShared(CreateCachedChunkServers(boost::none, boost::none), factory);
    // Converted to microseconds because the manifest arithmetic below adds plain tick counts. An
    // offset of -3000 ms becomes -3000000.
    const int64_t offsetMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(offset).count();

    const auto fromManifest =
        [factory, offsetMicroseconds,
         origin](const std::shared_ptr<const ChunkServerManifest>& manifest) -> std::shared_ptr<StartTimeObservable> {
        // Without a start time in the manifest no absolute position can be computed, so the start
        // time observable fails and no default is assumed.
        if (!manifest->startUniversalTime) {
            TAVRIN_DEBUG_ASSERT(false, "HLS chunk server manifest [" << *manifest << "] contains no start time");
            return observable::ObservableOperators::Throw<TimePoint, MediaStatus>(*factory, MediaStatus::Failed);
        }
        // Example in microseconds: a stream that starts at 100000000 with two chunks of 4000000
        // ends at 108000000. An offset of -3000000 from the end gives 105000000, while 3000000
        // from any other origin gives 103000000. The result is not clamped to the stream's range.
        int64_t start = TimeShift::ToTimePoint(*manifest->startUniversalTime).time_since_epoch().count();
        if (origin == tavrin::kovra::SeekOrigin::End) {
            if (!manifest->chunkDurations) {
                TAVRIN_DEBUG_ASSERT(false, "HLS chunk server manifest ["
                                               << *manifest << "] contains no chunk durations, cannot determine end");
                return observable::ObservableOperators::Throw<TimePoint, MediaStatus>(*factory, MediaStatus::Failed);
            }
            // The end is the start plus the sum of the chunk durations. Raw counts are added, so
            // the durations must tick in microseconds like the time point.
            for (const auto& duration : *manifest->chunkDurations) {
                start += duration.count();
            }
        }
        return observable::ObservableOperators::Just<TimePoint, MediaStatus>(
            *factory, TimePoint(std::chrono::microseconds(start + offsetMicroseconds)));
    };
    const auto startTime =
        chunkServers
            ->FlatMapLatest<TimePoint>([weakSelf, factory, fromManifest](
                                           const ChunkServers& servers) -> std::shared_ptr<StartTimeObservable> {
                const auto self = weakSelf.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<TimePoint, MediaStatus>(*factory);
                }
                // The media type filter can leave an empty list, and front() must not be called on
                // one.
                if (servers.empty()) {
                    TAVRIN_DEBUG_ASSERT(false, "HLS stream [" << *self->hlsStream_ << "] contains no chunk servers");
                    return observable::ObservableOperators::Throw<TimePoint, MediaStatus>(*factory,
                                                                                          MediaStatus::Failed);
                }
                // The first server stands for the whole stream here: its manifest alone decides
                // the start time, so the renditions are expected to share one timeline.
                return servers.front()->GetManifest()->FlatMapLatest<TimePoint>(fromManifest);
            })
            ->Take(1);
    // Take(1) above fixes the start at the first value and completes it, which the shared list by
    // itself would not do as it stays open.
    return CreateNewTimeShift(chunkServers, startTime, videoObservers, audioObservers, audioMuted);
}

// The position is given, so no manifest is read for it. The stream is asked for chunks from that
// time on, with an open end.
std::shared_ptr<tavrin::kovra::TimeShift> HlsTimeShiftManager::CreateNewTimeShiftAt(
    const TimePoint& time, const Observers& videoObservers, const Observers& audioObservers,
    const std::shared_ptr<MutedObservable>& audioMuted) {
    const auto chunkServers =
        HlsTimeShiftCreationShared(CreateCachedChunkServers(time, boost::none), observableFactory_);
    // Mapping from the server list, not emitting the time directly, makes the start wait for the
    // servers and fail along with them.
    const auto startTime = chunkServers->Map<TimePoint>([time](const ChunkServers&) { return time; });
    return CreateNewTimeShift(chunkServers, startTime, videoObservers, audioObservers, audioMuted);
}

// Expects the server list to be shared and held open, because the start time and the switching
// server subscribe to it independently.
std::shared_ptr<tavrin::kovra::TimeShift> HlsTimeShiftManager::CreateNewTimeShift(
    const std::shared_ptr<ChunkServersObservable>& chunkServers, const std::shared_ptr<StartTimeObservable>& startTime,
    const Observers& videoObservers, const Observers& audioObservers,
    const std::shared_ptr<MutedObservable>& audioMuted) {
    using OptionalLimit = TimeShift::OptionalLimit;
    const std::weak_ptr<HlsTimeShiftManager> weakSelf = shared_from_this();

    // The manager's current predicate, narrowed by this replay's own bandwidth limit.
    const auto bandwidthLimit =
        observableFactory_->CreateBehaviorSubject<OptionalLimit, std::exception>(OptionalLimit());
    // A new manager predicate or a new limit each produces a fresh combined predicate. The limit
    // subject begins with an empty limit, so the manager's predicate applies unchanged until the
    // time shift reports one.
    const auto switchingPredicates =
        predicateSubject_->FlatMapLatest<Predicate>([weakSelf, bandwidthLimit](const Predicate& predicate) {
            return bandwidthLimit->Map<Predicate>([weakSelf, predicate](const OptionalLimit& limit) {
                const auto self = weakSelf.lock();
                if (!self) {
                    // With the manager gone no rendition is accepted any more.
                    return TimeShiftRenditionPredicates::CreateRejectAllPredicate();
                }
                std::ostringstream printedLimit;
                if (limit) {
                    printedLimit << limit->GetValue();
                } else {
                    printedLimit << "N/A";
                }
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": chunk server switching predicate has updated. Optional bandwidth limit ["
                    << printedLimit.str() << "]";
                return limit ? TimeShiftRenditionPredicates::CreateBandwidthLimitedPredicate(predicate, *limit)
                             : predicate;
            });
        });
    // Shared between the switching server and the time shift, so that both refer to the same
    // current server. It has no initial value, as none is chosen yet.
    const auto currentChunkServer =
        observableFactory_->CreateBehaviorSubject<std::shared_ptr<media::dvr::IChunkServer>, MediaStatus>();
    const auto switchingFactory = chunkServerFactory_->GetObservableFactory();
    const auto switchingServer = chunkServers->Map<std::shared_ptr<media::dvr::IChunkServer>>(
        [switchingPredicates, currentChunkServer, switchingFactory](const ChunkServers& servers) {
            return std::shared_ptr<media::dvr::IChunkServer>(
                media::dvr::SwitchingChunkServer::CreateSwitchingChunkServer(servers, switchingPredicates,
                                                                             currentChunkServer, switchingFactory));
        });

    // Every time shift gets its own number. It is part of the dispatcher's name, the key in
    // contexts_ and the value that the callbacks carry instead of the context itself.
    const uint64_t identifier = nextContextIdentifier_++;
    // These two subjects link rendering to the time shift: both the time shift and its context
    // receive them, and the render filters later feed them through the context with playback times
    // and with the last packets of segments.
    const auto playbackTimes = observableFactory_->CreateBehaviorSubject<boost::posix_time::ptime, std::exception>();
    const auto payloads =
        observableFactory_->CreateBehaviorSubject<std::shared_ptr<pipeline::Payload>, std::exception>();
    const auto dispatcher = dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
        kReplayDispatcherCapacity, tag_ + ":" + std::to_string(identifier),
        threading::ProducerConsumerOverflowPolicy::Fail, true);
    const auto configuration =
        media::dvr::DvrConfigurationBuilder(media::dvr::DvrConfiguration::GetDefaultForDvrType(dvrType_))
            .WithSupportPlaybackWhileBackgrounded(appPermissions_->CanPlayAudioInBackground())
            .WithHardwareAcceleratedDecodingMode(
                HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal(
                    decodingMode_))
            .BuildDvrConfiguration();

    // The observers and the muted state are kept by value for the moment playout starts, which may
    // be well after this method has returned.
    auto onStart = [weakSelf, identifier, videoObservers, audioObservers,
                    audioMuted](const std::shared_ptr<const media::dvr::ChunkMediaStream>& stream) {
        const auto self = weakSelf.lock();
        if (!self) {
            return RequestStatus::kGone;
        }
        return self->OnTimeShiftAttemptingToStart(identifier, stream, videoObservers, audioObservers, audioMuted);
    };
    auto onStop = [weakSelf, identifier] {
        if (const auto self = weakSelf.lock()) {
            self->OnTimeShiftStoppingPlayout(identifier);
        }
    };
    const auto timeShift = TimeShift::CreateTimeShift(
        std::move(onStart), std::move(onStop), options_, startTime, switchingServer, currentChunkServer, playbackTimes,
        payloads, configuration, dispatcher, chunkServerFactory_, segmentFactory_, observablePropertyFactory_,
        observableFactory_, disposableFactory_, appPermissions_, applicationStatusChangeNotifier_, logger_);

    const auto context = std::make_shared<TimeShiftContext>(identifier, timeShift, playbackTimes, payloads,
                                                            rendering_.payloadPipelineObserverFactory);
    // Passes the time shift's own limit on to the subject behind the switching predicates. The
    // weak pointer keeps the subscription stored in the context from prolonging the subject's
    // life; events that come after its end are dropped.
    const std::weak_ptr<observable::ISubject<OptionalLimit, std::exception>> weakLimit = bandwidthLimit;
    context->SetBandwidthLimitSubscription(
        timeShift->GetObservableBandwidthLimit()->Subscribe(observable::Subscriber<OptionalLimit, std::exception>(
            [weakLimit](const OptionalLimit& limit) {
                if (const auto subject = weakLimit.lock()) {
                    subject->OnNext(limit);
                }
            },
            [weakLimit] {
                if (const auto subject = weakLimit.lock()) {
                    subject->OnCompleted();
                }
            },
            [weakLimit](const std::exception& error) {
                if (const auto subject = weakLimit.lock()) {
                    subject->OnError(error);
                }
            })));
    {
        // The context has to be registered before the time shift is handed out, because a start
        // attempt looks it up by identifier and is answered with kGone if it is not found. The
        // count is updated under the same lock to stay in step with the map.
        std::lock_guard<std::mutex> lock(mutex_);
        contexts_[identifier] = context;
        contextCount_ = contexts_.size();
    }
    TAVRIN_LOG(logger_, Info) << *this << ": New time-shift context created [" << *context << "]";
    // The caller gets a decorator and not the inner time shift. Its callback reports the
    // identifier to the manager, so the context can be found once the caller has let go.
    return std::make_shared<NotifyOnDestructionTimeShiftDecorator>(timeShift, [weakSelf, identifier] {
        if (const auto self = weakSelf.lock()) {
            self->OnTimeShiftDestroyed(identifier);
        }
    });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
