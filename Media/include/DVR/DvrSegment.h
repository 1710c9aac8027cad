/*
 * Buffers a recorded segment and plays it as a pipeline of observables. Sections deliver chunks
 * together with their section info, the chunk queue holds them until they may be released, and the
 * importer side takes them over for the chunk media stream. The subjects and dispatchers are fixed
 * for the life of the object, while the subscriptions between them are replaced as the segment is
 * set up, stopped and sought. Values shared between threads sit in atomics. A segment is made
 * through CreateDvrSegment and owned by a shared pointer, and a seek has to wait until playback is
 * paused or stopped.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/DVR/ChunkMediaStream.h"
#include "Media/DVR/ChunkWithSectionInfo.h"
#include "Media/MediaStatus.h"
#include "Media/RenderDevicePlaybackStatus.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/lockfree/queue.hpp>
#include <boost/optional.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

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
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace threading {
class IDispatcher;
class IDispatcherFactory;
}  // namespace threading
namespace media {
namespace dvr {
// These types appear here only behind shared pointers or as template arguments, so a declaration
// is enough. ChunkWithSectionInfo is held by value in a deque and therefore needs its full header.
class ChunkMediaStreamFactory;
class ChunkQueue;
class ChunkReadyGate;
class ChunkReadyGateBuilder;
class ChunkRefetcher;
class DvrConfiguration;
class DvrSection;
class DvrSectionFactory;
class IChunkServer;

// Plays one recorded segment: sections fetch its chunks from the chunk server, the chunks wait in the
// chunk queue and go one by one to a chunk media stream made from the server's first manifest; play,
// pause, stop and seek are answered with a MediaStatus. The collaborators are tied together by chains
// of observables built at creation and renewed after every stop. State changes, seeks, sections, chunk
// intake and release run on the "DvrSegment-Main@" dispatcher; the importer's queue size and the
// regulator's backlog arrive on "DvrSegment-ChunkMediaStream@".
class DvrSegment final : public system::IPrintable, public std::enable_shared_from_this<DvrSegment> {
public:
    // Lets the segment's constructor be public, as make_shared needs, while the private
    // constructor here steers outside code to CreateDvrSegment.
    class Key {
    private:
        Key() = default;
        friend class DvrSegment;
    };

    using Duration = std::chrono::microseconds;
    using OptionalDuration = boost::optional<Duration>;
    using Time = boost::posix_time::ptime;
    using StartTimeObservable = observable::IObservable<Time, std::exception>;
    using ChunkServerObservable = observable::IObservable<std::shared_ptr<IChunkServer>, MediaStatus>;
    using DesiredDurationObservable = observable::IObservable<OptionalDuration, std::exception>;
    using StatusObservable = observable::IObservable<MediaStatus, std::exception>;
    using TargetTimeObservable = observable::IObservable<Time, std::exception>;
    using StartPlayoutCallback = std::function<void(const std::shared_ptr<const ChunkMediaStream>&)>;
    using StoppedCallback = std::function<void()>;
    using ChunkReadyGateBuilderFactory = generic::IFactory<ChunkReadyGateBuilder, meta::TypeList<>>;

    // Sets the size of sectionStartTimeQueues_, so a track index has to stay below 4. Raising it
    // adds one more fixed-size queue to every segment for each extra track.
    static constexpr size_t kMaximumChunkMediaStreamTracks = 4;

    // Construction and wiring are separate steps because shared_from_this needs an owning shared
    // pointer, which does not exist while the constructor runs. Chains that refer to the segment
    // can be built only afterwards.
    static std::shared_ptr<DvrSegment> CreateDvrSegment(
        const std::shared_ptr<StartTimeObservable>& segmentStartTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServer,
        const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<const DvrConfiguration>& dvrConfiguration, const std::shared_ptr<ChunkQueue>& chunkQueue,
        const std::shared_ptr<const ChunkRefetcher>& chunkRefetcher, StartPlayoutCallback&& startPlayoutCallback,
        StoppedCallback&& stoppedCallback,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const ChunkMediaStreamFactory>& chunkMediaStreamFactory,
        const std::shared_ptr<const DvrSectionFactory>& dvrSectionFactory,
        const std::shared_ptr<const ChunkReadyGateBuilderFactory>& chunkReadyGateBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // The dispatcher factory and the gate builder factory have no field: they serve construction,
    // where the const dispatchers and the const gate have to be made.
    DvrSegment(Key key, const std::shared_ptr<StartTimeObservable>& segmentStartTime,
               const std::shared_ptr<ChunkServerObservable>& chunkServer,
               const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
               const std::shared_ptr<const DvrConfiguration>& dvrConfiguration,
               const std::shared_ptr<ChunkQueue>& chunkQueue,
               const std::shared_ptr<const ChunkRefetcher>& chunkRefetcher, StartPlayoutCallback&& startPlayoutCallback,
               StoppedCallback&& stoppedCallback,
               const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
               const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
               const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
               const std::shared_ptr<const ChunkMediaStreamFactory>& chunkMediaStreamFactory,
               const std::shared_ptr<const DvrSectionFactory>& dvrSectionFactory,
               const std::shared_ptr<const ChunkReadyGateBuilderFactory>& chunkReadyGateBuilderFactory,
               const std::shared_ptr<logging::Logger>& logger);
    // Runs on whichever thread drops the last shared reference, which can be a dispatcher thread
    // if queued work still holds one.
    ~DvrSegment() override;

    DvrSegment(const DvrSegment&) = delete;
    DvrSegment& operator=(const DvrSegment&) = delete;

    // Play (Playing or PlayingWithTimestamps), Paused or Stopped; the answer comes once the change has
    // run on the main dispatcher.
    std::shared_ptr<StatusObservable> TryChangeStateTo(RenderDevicePlaybackStatus state);
    // Accepted while paused or stopped; the answer (kept for late subscribers) comes once the segment is
    // ready at the target, or with the failure.
    std::shared_ptr<StatusObservable> TrySeek(const std::shared_ptr<TargetTimeObservable>& timeWithinSegment);

    // The readiness as published: false, then true once enough is buffered.
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> GetIsReadyObservable() const;

    void Print(std::ostream* stream) const override;

private:
    using ChunkMediaStreamPointer = std::shared_ptr<ChunkMediaStream>;
    using ChunkMediaStreamObservable = observable::IObservable<ChunkMediaStreamPointer, MediaStatus>;
    using ControlInfo = pipeline::control::ControlPayloadInfo;
    using SectionStartTimeQueue = boost::lockfree::queue<Time, boost::lockfree::capacity<100>>;
    using Subscription = std::unique_ptr<disposable::IDisposable>;

    // Set-up and tear-down.
    void PrepareToBecomeReady();
    void EnsureObservablesAndSubscriptionsAreSetUp();
    // Only the subscriptions and the two shared observable pointers can be let go here. The
    // subjects are const members and stay for the next set-up.
    void EnsureObservablesAndSubscriptionsAreTornDown();

    // The segment window.
    std::shared_ptr<observable::IObservable<Time, MediaStatus>> GetSegmentStartTimeObservable() const;
    std::shared_ptr<observable::IObservable<OptionalDuration, MediaStatus>> GetDesiredSegmentDurationObservable() const;
    // The window comes from two observables, so a decision about it cannot be a plain call: decide
    // gets the start and the duration together and its result is delivered as a bool. The duration
    // may be none, which decide has to handle.
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> OnSegmentStartAndDuration(
        std::function<bool(const Time&, const OptionalDuration&)>&& decide) const;
    // Has the parameters and result that OnSegmentStartAndDuration expects of decide, so it can
    // serve as the decision itself.
    bool RemoveOutOfSegmentWindowChunks(const Time& start, const OptionalDuration& duration);
    // This and the next two conditions share one shape, a bool that fails with MediaStatus, so
    // that they can be combined in a single chain.
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> GetIsImporterQueueEmptyObservable() const;
    std::shared_ptr<observable::IObservable<bool, MediaStatus>>
    GetRateRegulatorHasLessThanACompleteChunkQueuedObservable() const;
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> GetIsNotPausedObservable() const;

    // Sections and the chunk media stream.
    Subscription CreateAndStartNewDvrSection(
        const std::shared_ptr<observable::IObservable<Time, MediaStatus>>& sectionStartTime,
        const std::shared_ptr<DesiredDurationObservable>& desiredSectionDuration);
    std::shared_ptr<ChunkMediaStreamObservable> CreateChunkMediaStream();
    // The synchronous half of CreateChunkMediaStream: it needs both the server and a manifest, so
    // it can run only after both have arrived.
    ChunkMediaStreamPointer CreateChunkMediaStreamFor(const std::shared_ptr<IChunkServer>& server,
                                                      const std::shared_ptr<const ChunkServerManifest>& manifest);
    // Each track has a start time queue of its own, so one section start has to be entered once
    // per track: with a trackCount of 2 that concerns queues 0 and 1. A trackCount above 4 would
    // reach past the array.
    void PushSectionStartTime(size_t trackCount, const Time& sectionStartTime);

    // Chunks.
    std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>> TakeInChunk(
        const ChunkWithSectionInfo& chunk);
    Duration ReadAheadWindowFor(const ChunkWithSectionInfo& chunk) const;
    std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>>
    ValidateChunkEventAndRestartSectionIfNeeded(const ChunkWithSectionInfo& chunk);
    // None means that there is no chunk to hand out, so the result has to be tested before use.
    boost::optional<ChunkWithSectionInfo> TakeOldestGoodChunk();
    // A chunk can go on only when there is a chunk media stream to configure for it; until then it
    // waits in pendingImporterChunks_. Neither that deque nor latestChunkMediaStream_ has a lock,
    // so this belongs on the main dispatcher.
    void PassToImporter(const ChunkWithSectionInfo& chunk);
    // Has to work from the front of the deque, where the oldest chunk is, or media would reach the
    // importer out of order.
    void PassPendingChunksToImporter();
    // Each call replaces segmentDurationForwarding_. Configuring several chunks in advance would
    // leave only the last one's duration in force.
    void ConfigureChunkMediaStream(const ChunkMediaStreamPointer& stream, const ChunkWithSectionInfo& chunk);
    void PublishTotalQueuedDuration();

    // Playback.
    MediaStatus TryStart();
    MediaStatus TryResume();
    MediaStatus TryPause();
    MediaStatus TryStop(bool shouldPrepareToBecomeReady);
    bool WaitForImporterIdle() const;
    // The answer is an observable because the segment's start and duration, against which a target
    // is judged, arrive through observables themselves.
    std::shared_ptr<observable::IObservable<bool, MediaStatus>> ValidateSeekArgument(const Time& target) const;
    // The outcome goes to result, not to the caller. The returned subscription has a single owner
    // and has to be kept for as long as the seek is under way.
    Subscription CreateSeekChain(const std::shared_ptr<TargetTimeObservable>& timeWithinSegment,
                                 const std::shared_ptr<observable::ISubject<MediaStatus, std::exception>>& result);

    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<threading::IDispatcher> mainDispatcher_;
    const std::shared_ptr<StartTimeObservable> segmentStartTimeObservable_;
    const std::shared_ptr<ChunkServerObservable> chunkServerObservable_;
    const std::shared_ptr<DesiredDurationObservable> desiredSegmentDurationObservable_;
    const std::shared_ptr<const DvrConfiguration> dvrConfiguration_;
    // The segment changes this queue, as the non-const pointee shows. Two segments sharing one
    // would mix their chunks.
    const std::shared_ptr<ChunkQueue> chunkQueue_;
    const std::shared_ptr<const ChunkRefetcher> chunkRefetcher_;
    // The callback receives shared ownership of the stream, so a receiver that keeps the pointer
    // keeps the stream alive after the segment has moved on. An empty function would throw
    // std::bad_function_call when called.
    const StartPlayoutCallback startPlayoutCallback_;
    const StoppedCallback stoppedCallback_;
    const std::shared_ptr<const ChunkMediaStreamFactory> chunkMediaStreamFactory_;
    const std::shared_ptr<const DvrSectionFactory> dvrSectionFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Kept apart from the main dispatcher so that queue reports can arrive while the main one is
    // busy.
    const std::shared_ptr<threading::IDispatcher> chunkMediaStreamDispatcher_;
    const std::shared_ptr<ChunkReadyGate> chunkReadyGate_;

    const std::shared_ptr<observable::ISubject<Duration, std::exception>> readAheadWindowDurationSubject_;
    const std::shared_ptr<observable::ISubject<bool, MediaStatus>> pauseChunkFlingingSubject_;
    const std::shared_ptr<observable::ISubject<bool, MediaStatus>> isReadySubject_;
    // Carries observables of streams, not streams: a subscriber has to subscribe once more to the
    // value it receives to get a ChunkMediaStream.
    const std::shared_ptr<observable::ISubject<std::shared_ptr<ChunkMediaStreamObservable>, MediaStatus>>
        chunkMediaStreamObservableSubject_;
    const std::shared_ptr<observable::ISubject<ChunkWithSectionInfo, MediaStatus>> sectionOutputSubject_;
    const std::shared_ptr<observable::ISubject<ChunkWithSectionInfo, MediaStatus>> retrievedChunksSubject_;
    const std::shared_ptr<observable::ISubject<ChunkWithInfo, MediaStatus>> importerChunksSubject_;
    const std::shared_ptr<observable::ISubject<ControlInfo, std::exception>> playoutControlSubject_;
    // The backlog is measured as media time, not as a number of payloads: a value of 1500000
    // microseconds means 1.5 s. The importer's queue size below is a plain count.
    const std::shared_ptr<observable::ISubject<Duration, std::exception>> rateRegulatorQueuedPayloadsSubject_;
    const std::shared_ptr<observable::ISubject<unsigned long, std::exception>> importerQueueSizeSubject_;
    const std::shared_ptr<observable::ISubject<bool, std::exception>> isImporterIdleSubject_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>>
        chunkMediaStreamPayloadSubject_;
    const std::shared_ptr<observable::ISubject<bool, std::exception>> isPlayoutStartedSubject_;
    const std::shared_ptr<observable::ISubject<Duration, std::exception>> totalQueuedDurationSubject_;

    // Members are destroyed in reverse order of declaration, so the subscriptions from here on go
    // before the subjects and dispatchers above. Moving them up would reverse that.
    Subscription sectionOutputSubscription_;
    Subscription sectionSubscription_;
    Subscription startSubscription_;
    Subscription seekSubscription_;
    Subscription chunkMediaStreamConfigurationSubscription_;
    Subscription chunkMediaStreamSubscription_;
    threading::SafeStartStop setUpTearDown_;
    Subscription desiredSegmentDurationSubscription_;
    // Set up and torn down under setUpTearDown_, read by the release chain on other threads: accessed
    // with the atomic shared-pointer operations.
    std::shared_ptr<observable::IObservable<unsigned long, std::exception>> importerQueueSizeObservable_;
    // Null until the first set-up. A reader should load it once into a local pointer, test that
    // and use it, since a second load may give another value.
    std::shared_ptr<observable::IObservable<Duration, std::exception>> rateRegulatorQueuedPayloadsObservable_;
    Subscription readinessSubscription_;
    Subscription playoutStartedSubscription_;
    Subscription chunkReleaseSubscription_;
    Subscription chunkIntakeSubscription_;
    Subscription rateRegulatorQueuedPayloadsSubscription_;
    Subscription importerQueueSizeSubscription_;
    Subscription chunkQueueSizeSubscription_;
    // Replaced by each configured chunk: the section duration that reaches the chunk media stream.
    Subscription segmentDurationForwarding_;

    system::AtomicSharedPtr<DvrSection> currentSection_;
    // Each atomic is consistent only by itself: two of them read one after the other may belong to
    // different moments.
    std::atomic<bool> isReady_{false};
    std::atomic<bool> chunkReadyGateIsReady_{false};
    std::atomic<bool> isPlayoutStarted_{false};
    std::atomic<int64_t> totalAmountOfChunksProduced_{0};
    // Starts above zero, so code that reads it before the first chunk does not see a duration of
    // 0.
    std::atomic<int64_t> lastChunkDuration_{2000000};
    std::atomic<int64_t> amountOfQueuedPayloadsAtRateRegulator_{0};
    std::atomic<unsigned long> importerQueueSize_{0};
    // Starts as Stopped, a state in which a seek is accepted, so a new segment can be sought
    // before it is first played.
    std::atomic<RenderDevicePlaybackStatus> currentState_{RenderDevicePlaybackStatus::Stopped};
    // Main dispatcher only: the chunk media stream chunks are configured for, and the chunks released
    // from the queue that wait for it, oldest first.
    ChunkMediaStreamPointer latestChunkMediaStream_;
    std::deque<ChunkWithSectionInfo> pendingImporterChunks_;
    // Each queue has a fixed capacity of 100, and a push into a full one returns false instead of
    // allocating. The result of a push therefore matters.
    std::array<SectionStartTimeQueue, kMaximumChunkMediaStreamTracks> sectionStartTimeQueues_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
