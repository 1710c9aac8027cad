/*
 * Runs one stretch of recorded media through being stopped, playing and paused, and lets it seek
 * while it is not playing. TryChangeStateTo and TrySeek post their work to the main dispatcher and
 * return an observable that later yields the status. Starting waits for readiness and then hands
 * the media stream to the owner's callback; stopping tears everything down and prepares the
 * segment again; seeking swaps the current section for one that begins at the target. Segments
 * must come from CreateDvrSegment, whose deleter keeps a segment from being destroyed on its own
 * dispatcher threads.
 */
#include "Media/DVR/DvrSegment.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/ChunkReadyGate.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Pipeline/Control/ControlPayloadType.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using DvrSegmentControlType = pipeline::control::ControlPayloadType;
using DvrSegmentControlInfo = pipeline::control::ControlPayloadInfo;

// Passed to both dispatchers together with the Fail overflow policy, so it limits how much posted
// work may be waiting at one time.
constexpr size_t kDvrSegmentDispatcherCapacity = 100;
// Limits the waits in TryPause and WaitForImporterIdle. Both block the thread they run on, so a
// change of state can hold up the main dispatcher for this long.
constexpr std::chrono::seconds kMaximumWaitForIdleDuration{4};
// Longest time that process exit is held up by segments still being destroyed. After it the exit
// goes on even if the count has not reached zero.
constexpr std::chrono::seconds kDvrSegmentReleaseExitWait{10};

std::string DvrSegmentSeekZulu(const boost::posix_time::ptime& time) {
    std::ostringstream stream;
    logging::TimeLogging::DateTimeToStreamInZuluFormat(&stream, time);
    return stream.str();
}

// Segments being destroyed on threads of their own. Never destroyed, so that such a thread still running
// at exit finds it; the exit waits (a bounded time) for them, before the statics they use go.
struct DvrSegmentReleases {
    std::mutex mutex;
    std::condition_variable none;
    size_t count = 0;
};

DvrSegmentReleases& PendingDvrSegmentReleases() {
    static DvrSegmentReleases* const pending = new DvrSegmentReleases();
    return *pending;
}

// A segment released on one of its own dispatchers' threads cannot join that thread: it is destroyed on
// a thread of its own instead.
void ReleaseDvrSegmentElsewhere(DvrSegment* segment) {
    static std::once_flag registered;
    // Registers the exit handler once, at the first release of this kind. Exit handlers and static
    // destructors run in reverse order of registration, so statics that finished construction
    // before this point are still alive while the handler waits.
    std::call_once(registered, [] {
        std::atexit([] {
            DvrSegmentReleases& pending = PendingDvrSegmentReleases();
            std::unique_lock<std::mutex> lock(pending.mutex);
            // The condition is tested before the first wait, so exit is not delayed when nothing
            // is pending.
            pending.none.wait_for(lock, kDvrSegmentReleaseExitWait, [&pending] { return pending.count == 0; });
        });
    });
    DvrSegmentReleases& pending = PendingDvrSegmentReleases();
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        // Counted before the thread is created. If the thread did this itself, an exit starting in
        // between would see zero and not wait for it.
        ++pending.count;
    }
    std::thread([segment, &pending] {
        // The destructor runs without the mutex, so several segments can be destroyed at once. The
        // count drops after the destructor has finished, so that zero means the work is really
        // done.
        delete segment;
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (--pending.count == 0) {
            pending.none.notify_all();
        }
    }).detach();
}

// Adds the segment's address to the prefix, so that the dispatchers of two living segments have
// different names. The constructor may pass this here, because the address is printed and never
// followed.
std::string DvrSegmentDispatcherName(const char* prefix, const void* segment) {
    std::ostringstream stream;
    stream << prefix << segment;
    return stream.str();
}

// Signalled once; waited on for a bounded time.
class DvrSegmentEvent {
public:
    void Set() {
        {
            // The flag changes under the mutex, so a waiter cannot test it, miss the notification
            // and then sleep until its time runs out.
            std::lock_guard<std::mutex> lock(mutex_);
            ready_ = true;
        }
        ready_condition_.notify_all();
    }
    bool WaitReadyFor(std::chrono::seconds duration) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns true at once if the event was set earlier, and false if the time passes first.
        // Testing the flag also covers wake-ups that come without a notification.
        return ready_condition_.wait_for(lock, duration, [this] { return ready_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_condition_;
    bool ready_ = false;
};

}  // namespace

std::shared_ptr<DvrSegment> DvrSegment::CreateDvrSegment(
    const std::shared_ptr<StartTimeObservable>& segmentStartTime,
    const std::shared_ptr<ChunkServerObservable>& chunkServer,
    const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
    const std::shared_ptr<const DvrConfiguration>& dvrConfiguration, const std::shared_ptr<ChunkQueue>& chunkQueue,
    const std::shared_ptr<const ChunkRefetcher>& chunkRefetcher, StartPlayoutCallback&& startPlayoutCallback,
    StoppedCallback&& stoppedCallback, const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const ChunkMediaStreamFactory>& chunkMediaStreamFactory,
    const std::shared_ptr<const DvrSectionFactory>& dvrSectionFactory,
    const std::shared_ptr<const ChunkReadyGateBuilderFactory>& chunkReadyGateBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // The deleter is attached here, so it runs wherever the last reference is dropped. That can be
    // a dispatcher thread, because posted tasks hold strong references to the segment while they
    // run.
    const std::shared_ptr<DvrSegment> segment(
        new DvrSegment(Key(), segmentStartTime, chunkServer, desiredSegmentDuration, dvrConfiguration, chunkQueue,
                       chunkRefetcher, std::move(startPlayoutCallback), std::move(stoppedCallback), dispatcherFactory,
                       observableFactory, disposableFactory, chunkMediaStreamFactory, dvrSectionFactory,
                       chunkReadyGateBuilderFactory, logger),
        [](DvrSegment* released) {
            // Both dispatchers are members and are destroyed with the segment, so either thread
            // could end up waiting for itself. On any other thread the segment is deleted directly
            // and is gone when the release returns.
            if (released->mainDispatcher_->RunningInThisThread() ||
                released->chunkMediaStreamDispatcher_->RunningInThisThread()) {
                ReleaseDvrSegmentElsewhere(released);
            } else {
                delete released;
            }
        });
    // Done after construction, because shared_from_this does not work until a shared_ptr owns the
    // object.
    segment->PrepareToBecomeReady();
    return segment;
}

// Several initialisers read members set by earlier ones: the observables use mainDispatcher_, the
// gate uses the observed duration, and the first read-ahead window comes from the gate. Members
// are initialised in the order in which the class declares them, so that order must keep these
// sources ahead of their users.
DvrSegment::DvrSegment(Key /*key*/, const std::shared_ptr<StartTimeObservable>& segmentStartTime,
                       const std::shared_ptr<ChunkServerObservable>& chunkServer,
                       const std::shared_ptr<DesiredDurationObservable>& desiredSegmentDuration,
                       const std::shared_ptr<const DvrConfiguration>& dvrConfiguration,
                       const std::shared_ptr<ChunkQueue>& chunkQueue,
                       const std::shared_ptr<const ChunkRefetcher>& chunkRefetcher,
                       StartPlayoutCallback&& startPlayoutCallback, StoppedCallback&& stoppedCallback,
                       const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
                       const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<const ChunkMediaStreamFactory>& chunkMediaStreamFactory,
                       const std::shared_ptr<const DvrSectionFactory>& dvrSectionFactory,
                       const std::shared_ptr<const ChunkReadyGateBuilderFactory>& chunkReadyGateBuilderFactory,
                       const std::shared_ptr<logging::Logger>& logger)
    : observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      mainDispatcher_(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
          kDvrSegmentDispatcherCapacity, DvrSegmentDispatcherName("DvrSegment-Main@", this),
          threading::ProducerConsumerOverflowPolicy::Fail, true)),
      segmentStartTimeObservable_(segmentStartTime->ObserveOn(mainDispatcher_)),
      chunkServerObservable_(chunkServer->ObserveOn(mainDispatcher_)),
      desiredSegmentDurationObservable_(desiredSegmentDuration->ObserveOn(mainDispatcher_)),
      dvrConfiguration_(dvrConfiguration),
      chunkQueue_(chunkQueue),
      chunkRefetcher_(chunkRefetcher),
      startPlayoutCallback_(std::move(startPlayoutCallback)),
      stoppedCallback_(std::move(stoppedCallback)),
      chunkMediaStreamFactory_(chunkMediaStreamFactory),
      dvrSectionFactory_(dvrSectionFactory),
      logger_(logger),
      chunkMediaStreamDispatcher_(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
          kDvrSegmentDispatcherCapacity, DvrSegmentDispatcherName("DvrSegment-ChunkMediaStream@", this),
          threading::ProducerConsumerOverflowPolicy::Fail, true)),
      chunkReadyGate_(chunkReadyGateBuilderFactory->Create()
                          ->WithDesiredSegmentDuration(desiredSegmentDurationObservable_)
                          .WithDvrConfiguration(dvrConfiguration_)
                          .Build()),
      readAheadWindowDurationSubject_(observableFactory_->CreateBehaviorSubject<Duration, std::exception>(
          chunkReadyGate_->GetMaximumDurationToObserveBeforeReady())),
      pauseChunkFlingingSubject_(observableFactory_->CreateBehaviorSubject<bool, MediaStatus>()),
      isReadySubject_(observableFactory_->CreateBehaviorSubject<bool, MediaStatus>(false)),
      chunkMediaStreamObservableSubject_(
          observableFactory_->CreateBehaviorSubject<std::shared_ptr<ChunkMediaStreamObservable>, MediaStatus>()),
      sectionOutputSubject_(observableFactory_->CreateSubject<ChunkWithSectionInfo, MediaStatus>()),
      retrievedChunksSubject_(observableFactory_->CreateSubject<ChunkWithSectionInfo, MediaStatus>()),
      importerChunksSubject_(observableFactory_->CreateSubject<ChunkWithInfo, MediaStatus>()),
      playoutControlSubject_(observableFactory_->CreateBehaviorSubject<ControlInfo, std::exception>(
          ControlInfo(DvrSegmentControlType::kStop))),
      rateRegulatorQueuedPayloadsSubject_(
          observableFactory_->CreateBehaviorSubject<Duration, std::exception>(Duration(0))),
      importerQueueSizeSubject_(observableFactory_->CreateBehaviorSubject<unsigned long, std::exception>(0)),
      isImporterIdleSubject_(observableFactory_->CreateBehaviorSubject<bool, std::exception>(true)),
      chunkMediaStreamPayloadSubject_(
          observableFactory_->CreateSubject<std::shared_ptr<pipeline::Payload>, std::exception>()),
      isPlayoutStartedSubject_(observableFactory_->CreateBehaviorSubject<bool, std::exception>(false)),
      totalQueuedDurationSubject_(observableFactory_->CreateBehaviorSubject<Duration, std::exception>(Duration(0))) {}

DvrSegment::~DvrSegment() {
    TAVRIN_LOG(logger_, Info) << *this << ": destroying";
    const auto state = currentState_.load();
    // Passing false skips the wait for the importer and the new set-up. A segment in its
    // destructor will not be used again, and shared_from_this is no longer available there.
    if (state == RenderDevicePlaybackStatus::Playing || state == RenderDevicePlaybackStatus::Paused) {
        TryStop(false);
    }
}

// Each value is loaded on its own, so a line written while other threads work can mix values from
// slightly different moments.
void DvrSegment::Print(std::ostream* stream) const {
    *stream << "DvrSegment[this=" << static_cast<const void*>(this) << ", isReady=" << static_cast<int>(isReady_.load())
            << ", chunkReadyGateIsReady=" << static_cast<int>(chunkReadyGateIsReady_.load())
            << ", totalAmountOfChunksProduced=" << totalAmountOfChunksProduced_.load()
            << "us, currentState=" << currentState_.load()
            << ", chunkQueueSizeInDuration=" << chunkQueue_->GetAmountOfQueuedData().count()
            << "us, importerQueueSize=" << importerQueueSize_.load()
            << ", amountOfQueuedPayloadsAtRateRegulator=" << amountOfQueuedPayloadsAtRateRegulator_.load() << "us]";
}

std::shared_ptr<observable::IObservable<bool, MediaStatus>> DvrSegment::GetIsReadyObservable() const {
    // This is the same subject that a failed start sends its error to, so subscribers here learn
    // of readiness and of playout errors alike.
    return isReadySubject_;
}

std::shared_ptr<DvrSegment::StatusObservable> DvrSegment::TryChangeStateTo(RenderDevicePlaybackStatus target) {
    const auto answer = observableFactory_->CreateBehaviorSubject<MediaStatus, std::exception>();
    // The strong reference keeps the segment alive until the posted task has run. If it turns out
    // to be the last one, the segment is released on the main dispatcher, which is the case the
    // deleter looks for.
    const auto self = shared_from_this();
    mainDispatcher_->Dispatch(
        [self, answer, target] {
            const RenderDevicePlaybackStatus current = self->currentState_.load();
            MediaStatus status = MediaStatus::SettingNotSupported;
            // Asking for the current state succeeds without doing anything, so a repeated Stopped
            // or Playing is harmless and does not reach the methods below.
            if (target == current) {
                TAVRIN_LOG(self->logger_, Debug) << *self << ": state already is [" << target << "]";
                answer->OnNext(MediaStatus::OK);
                return;
            }
            // Both playing targets start a stopped segment and resume a paused one. A request that
            // fits no branch keeps the initial SettingNotSupported.
            switch (target) {
                case RenderDevicePlaybackStatus::Playing:
                case RenderDevicePlaybackStatus::PlayingWithTimestamps:
                    if (current == RenderDevicePlaybackStatus::Stopped) {
                        status = self->TryStart();
                    } else if (current == RenderDevicePlaybackStatus::Paused) {
                        status = self->TryResume();
                    } else {
                        TAVRIN_LOG(self->logger_, Warn)
                            << *self << ": cannot play because current state is not stopped or paused";
                    }
                    break;
                case RenderDevicePlaybackStatus::Paused:
                    status = self->TryPause();
                    break;
                case RenderDevicePlaybackStatus::Stopped:
                    status = self->TryStop(true);
                    break;
                default:
                    break;
            }
            if (status == MediaStatus::OK) {
                // Stored after the step has succeeded, because TryPause and TryStop check
                // currentState_ and must still see the old state. It also comes before the answer,
                // so whoever receives OK can already read the new state.
                self->currentState_.store(target);
            } else {
                TAVRIN_LOG(self->logger_, Warn)
                    << *self << ": cannot change state from [" << current << "] to [" << target << "]";
            }
            answer->OnNext(status);
        },
        "std::shared_ptr<observable::IObservable<MediaStatus>> "
        "tavrin::media::dvr::DvrSegment::TryChangeStateTo(RenderDevicePlaybackStatus)");
    return answer;
}

MediaStatus DvrSegment::TryResume() {
    TAVRIN_LOG(logger_, Info) << *this << ": resuming";
    // Ends a seek that is still in progress. The subscription is moved to a local first, so the
    // member is already empty while the old one is being disposed of.
    Subscription seek = std::move(seekSubscription_);
    seek.reset();
    playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kPlay));
    return MediaStatus::OK;
}

MediaStatus DvrSegment::TryStart() {
    TAVRIN_LOG(logger_, Info) << *this << ": starting";
    Subscription seek = std::move(seekSubscription_);
    seek.reset();
    // The callbacks hold a weak reference because the segment itself stores the subscription. A
    // strong one would form a cycle, and the segment would never be released.
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;
    const auto streams = chunkMediaStreamObservableSubject_;
    const auto ready = isReadySubject_;
    // Waits for the first true readiness value and then follows the latest media stream. There is
    // no limit after that, so a further stream delivered while this subscription lives runs the
    // playout callback again. The OK returned below means that this waiting has been set up, not
    // that playout has begun.
    auto start =
        isReadySubject_->Filter([](const bool& isReady) { return isReady; })
            ->Take(1)
            ->FlatMapLatest<ChunkMediaStreamPointer>(
                [weak, factory, streams](const bool&) -> std::shared_ptr<ChunkMediaStreamObservable> {
                    if (!weak.lock()) {
                        return observable::ObservableOperators::Empty<ChunkMediaStreamPointer, MediaStatus>(*factory);
                    }
                    return streams->FlatMapLatest<ChunkMediaStreamPointer>(
                        [](const std::shared_ptr<ChunkMediaStreamObservable>& observable) { return observable; });
                })
            ->Subscribe(observable::Subscriber<ChunkMediaStreamPointer, MediaStatus>(
                [weak](const ChunkMediaStreamPointer& stream) {
                    const auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    TAVRIN_LOG(self->logger_, Info) << *self << ": starting playout";
                    // The owner gets the stream before the play command goes out.
                    // isPlayoutStartedSubject_ comes last because a waiting TryPause sends its
                    // pause command when it turns true, and that command must follow the play
                    // command.
                    self->startPlayoutCallback_(stream);
                    self->playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kPlay));
                    self->isPlayoutStarted_.store(true, std::memory_order_release);
                    self->isPlayoutStartedSubject_->OnNext(true);
                },
                [] {}, [ready](const MediaStatus& status) { ready->OnError(status); }));
    // After the swap the local holds the previous subscription, which is released when the method
    // returns, once the new one is already in place.
    std::swap(startSubscription_, start);
    return MediaStatus::OK;
}

MediaStatus DvrSegment::TryStop(bool shouldPrepareToBecomeReady) {
    // Relies on TryChangeStateTo storing the new state after this method returns; otherwise the
    // state would already read Stopped and the stop would be refused.
    const auto state = currentState_.load();
    if (state != RenderDevicePlaybackStatus::Playing && state != RenderDevicePlaybackStatus::Paused) {
        TAVRIN_LOG(logger_, Warn) << *this << ": cannot stop because current state is not playing or paused";
        return MediaStatus::SettingNotSupported;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": stopping";
    // The owner is told first, while the streams and subscriptions still exist.
    stoppedCallback_();
    // Each subscription is moved out before it is disposed of, so the member is empty by then.
    // Output is cut first and the section last, so what the section still delivers no longer
    // reaches the output.
    for (Subscription* member :
         {&sectionOutputSubscription_, &startSubscription_, &seekSubscription_, &sectionSubscription_}) {
        Subscription old = std::move(*member);
        old.reset();
    }
    currentSection_.Store(nullptr);
    // The wait matters when the segment will be used again. Its result is ignored, so stopping
    // goes on even if the importer has not become idle in time.
    if (shouldPrepareToBecomeReady) {
        WaitForImporterIdle();
    }
    // The gate is reset after the section's subscription has gone, so chunks of the old run cannot
    // count towards the readiness of the next one.
    chunkReadyGate_->Reset();
    EnsureObservablesAndSubscriptionsAreTornDown();
    chunkQueue_->Clear();
    pendingImporterChunks_.clear();
    // The next chunks go to the chunk media stream of the next set-up.
    latestChunkMediaStream_.reset();
    { Subscription forwarding = std::move(segmentDurationForwarding_); }
    if (shouldPrepareToBecomeReady) {
        playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kStop));
    }
    totalAmountOfChunksProduced_.store(0, std::memory_order_release);
    isPlayoutStarted_.store(false, std::memory_order_release);
    isPlayoutStartedSubject_->OnNext(false);
    // Lifts a pause that a seek may have left behind, so the next set-up is free to fetch.
    pauseChunkFlingingSubject_->OnNext(false);
    if (shouldPrepareToBecomeReady) {
        // Comes last, so the new set-up starts with empty queues, a zero count and playout marked
        // as not started.
        PrepareToBecomeReady();
    }
    return MediaStatus::OK;
}

bool DvrSegment::WaitForImporterIdle() const {
    // Shared with the callback, so an idle signal that arrives after the wait has timed out still
    // finds a living event.
    const auto idle = std::make_shared<DvrSegmentEvent>();
    auto subscription =
        isImporterIdleSubject_->Filter([](const bool& isIdle) { return isIdle; })
            ->Take(1)
            ->Subscribe(observable::Subscriber<bool, std::exception>([idle](const bool&) { idle->Set(); }));
    // Blocks the calling thread, so unless the importer is idle already, the idle value has to be
    // delivered by another thread. The subject starts out as true, so a segment that never played
    // returns at once.
    const bool becameIdle = idle->WaitReadyFor(kMaximumWaitForIdleDuration);
    TAVRIN_DEBUG_ASSERT(becameIdle, *this << ": timed out while waiting for importer to become idle");
    subscription.reset();
    return becameIdle;
}

MediaStatus DvrSegment::TryPause() {
    // The state stays Playing until TryChangeStateTo has the result, so a failed pause leaves it
    // unchanged.
    if (currentState_.load() != RenderDevicePlaybackStatus::Playing) {
        TAVRIN_LOG(logger_, Warn) << *this << ": cannot pause because current state is not playing";
        return MediaStatus::SettingNotSupported;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": pausing";
    const auto self = shared_from_this();
    const std::weak_ptr<DvrSegment> weak = self;
    const auto factory = observableFactory_;
    using BoolObservable = observable::IObservable<bool, std::exception>;

    struct PauseOutcome {
        std::mutex mutex;
        boost::optional<MediaStatus> status;
    };
    // The outcome and the event are shared with the callbacks, because one of them may still be
    // running when the wait below gives up.
    const auto outcome = std::make_shared<PauseOutcome>();
    const auto done = std::make_shared<DvrSegmentEvent>();
    // If playout has not started, the chain yields true straight away and the pause succeeds
    // without a pause command. If it has started, the command goes out first and the chain then
    // waits for the importer to report idle.
    auto subscription =
        isPlayoutStartedSubject_
            ->FlatMapLatest<bool>([weak, factory](const bool& started) -> std::shared_ptr<BoolObservable> {
                const auto alive = weak.lock();
                if (!alive) {
                    return observable::ObservableOperators::Empty<bool, std::exception>(*factory);
                }
                if (!started) {
                    return observable::ObservableOperators::Just<bool, std::exception>(*factory, true);
                }
                alive->playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kPause));
                return alive->isImporterIdleSubject_->Filter([](const bool& isIdle) { return isIdle; })->Take(1);
            })
            ->Subscribe(observable::Subscriber<bool, std::exception>(
                [outcome, done](const bool&) {
                    {
                        std::lock_guard<std::mutex> lock(outcome->mutex);
                        // Keeps the first outcome, so a later value from the chain does not
                        // overwrite it.
                        if (outcome->status) {
                            return;
                        }
                        outcome->status = MediaStatus::OK;
                    }
                    done->Set();
                },
                [done] { done->Set(); },
                [outcome, done](const std::exception&) {
                    {
                        std::lock_guard<std::mutex> lock(outcome->mutex);
                        outcome->status = MediaStatus::Failed;
                    }
                    done->Set();
                }));
    // The result is not needed here, because a missing status already shows that no answer came in
    // time.
    done->WaitReadyFor(kMaximumWaitForIdleDuration);
    subscription.reset();
    boost::optional<MediaStatus> status;
    {
        // The lock is still needed after disposing of the subscription, since a callback that has
        // already begun may be writing the status.
        std::lock_guard<std::mutex> lock(outcome->mutex);
        status = outcome->status;
    }
    TAVRIN_DEBUG_ASSERT(status.has_value(), *this << ": timed out while waiting for importer to become idle");
    std::ostringstream statusText;
    if (status) {
        statusText << *status;
    } else {
        statusText << "N/A";
    }
    TAVRIN_LOG(logger_, Info) << *this << ": pausing completed with status [" << statusText.str() << "]";
    // A chain that completes without a value also ends the wait with no status, and so it is
    // reported as Timeout too.
    return status.value_or(MediaStatus::Timeout);
}

std::shared_ptr<DvrSegment::StatusObservable> DvrSegment::TrySeek(
    const std::shared_ptr<TargetTimeObservable>& timeWithinSegment) {
    const auto result = observableFactory_->CreateBehaviorSubject<MediaStatus, std::exception>();
    const auto self = shared_from_this();
    mainDispatcher_->Dispatch(
        [self, result, timeWithinSegment] {
            const auto state = self->currentState_.load();
            // A playing segment must be paused or stopped first. The state is read inside the
            // posted task, so state changes queued earlier have already taken effect.
            if (state != RenderDevicePlaybackStatus::Paused && state != RenderDevicePlaybackStatus::Stopped) {
                TAVRIN_LOG(self->logger_, Warn) << *self << ": cannot seek because current state is [" << state << "]";
                result->OnNext(MediaStatus::SettingNotSupported);
                return;
            }
            auto chain = self->CreateSeekChain(timeWithinSegment, result);
            // The new chain replaces the old one, which is released when this task ends. A second
            // seek therefore cancels the first instead of running beside it.
            std::swap(self->seekSubscription_, chain);
        },
        "std::shared_ptr<observable::IObservable<MediaStatus>> tavrin::media::dvr::DvrSegment::TrySeek(const "
        "std::shared_ptr<observable::IObservable<boost::posix_time::ptime>> &)");
    // The answer stays in the subject, so that a subscriber coming after it still receives it, then the end.
    return result->Take(1);
}

// Builds the seek as one chain of steps: check the target, pause fetching, wait until the
// importer's queue is empty, clear what the old section left, start a section at the target,
// resume fetching, and wait for readiness. Each step begins after the one before has delivered,
// and this order keeps old chunks out of the new position. Every step locks a weak reference and
// ends quietly if the segment has gone, because the segment owns the subscription.
DvrSegment::Subscription DvrSegment::CreateSeekChain(
    const std::shared_ptr<TargetTimeObservable>& timeWithinSegment,
    const std::shared_ptr<observable::ISubject<MediaStatus, std::exception>>& result) {
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;
    const auto logger = logger_;
    using Target = std::pair<bool, Time>;
    using StartAndTarget = std::pair<Time, Time>;
    using TargetObservable = observable::IObservable<Target, MediaStatus>;
    using BoolObservable = observable::IObservable<bool, MediaStatus>;

    // The caller's observable fails with std::exception while the rest of the chain uses
    // MediaStatus, so the error is logged and converted here to give all steps one error type.
    const auto targets = observable::ObservableOperators::MapWithError<Time, MediaStatus>(
        timeWithinSegment, [](const Time& time) { return time; },
        [logger](const std::exception& error) {
            TAVRIN_LOG(logger, Warn) << "Received unexpected exception [" << error.what()
                                     << "] from timeWithinSegmentObservable";
            return MediaStatus::Failed;
        });
    const auto chain =
        targets
            ->FlatMapLatest<Target>([weak, factory](const Time& target) -> std::shared_ptr<TargetObservable> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<Target, MediaStatus>(*factory);
                }
                // A refused target arrives as an error and skips the steps below, so a pair that
                // gets this far holds true.
                return self->ValidateSeekArgument(target)->Map<Target>(
                    [target](const bool& valid) { return Target(valid, target); });
            })
            ->FlatMapLatest<Target>([weak, factory](const Target& target) -> std::shared_ptr<TargetObservable> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<Target, MediaStatus>(*factory);
                }
                TAVRIN_LOG(self->logger_, Info)
                    << *self << ": seeking to [" << DvrSegmentSeekZulu(target.second) << "]";
                // Fetching stops before anything is cleared; otherwise more chunks from the old
                // position could arrive behind the clearing.
                self->pauseChunkFlingingSubject_->OnNext(true);
                self->currentSection_.Store(nullptr);
                const Time time = target.second;
                // Clearing the queue and the pending chunks belongs to the main dispatcher.
                return self->GetIsImporterQueueEmptyObservable()
                    ->Take(1)
                    ->ObserveOn(self->mainDispatcher_)
                    ->Map<Target>([time](const bool& empty) { return Target(empty, time); });
            })
            ->Map<Target>([weak](const Target& target) {
                // If the segment has gone, the target passes through unchanged and the next step
                // ends the chain.
                if (const auto self = weak.lock()) {
                    // A stream not played since it was made or stopped still holds, at its rate regulators,
                    // what the old section fetched; a Stop on a Stop changes no regulator state and would
                    // leave it there to play before the target. Pausing first makes the Stop reset them.
                    self->playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kPause));
                    self->playoutControlSubject_->OnNext(ControlInfo(DvrSegmentControlType::kStop));
                    self->chunkQueue_->Clear();
                    self->pendingImporterChunks_.clear();
                    TAVRIN_LOG(self->logger_, Info) << *self << ": Cleared chunk queue";
                }
                return target;
            })
            ->FlatMapLatest<StartAndTarget>(
                [weak, factory](
                    const Target& target) -> std::shared_ptr<observable::IObservable<StartAndTarget, MediaStatus>> {
                    const auto self = weak.lock();
                    if (!self) {
                        return observable::ObservableOperators::Empty<StartAndTarget, MediaStatus>(*factory);
                    }
                    const Time time = target.second;
                    return self->GetSegmentStartTimeObservable()->Map<StartAndTarget>(
                        [time](const Time& start) { return StartAndTarget(start, time); });
                })
            ->FlatMapLatest<bool>([weak,
                                   factory](const StartAndTarget& startAndTarget) -> std::shared_ptr<BoolObservable> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<bool, MediaStatus>(*factory);
                }
                // A plain subject keeps nothing for late subscribers, so it must be subscribed to
                // before the posted task reaches its OnNext.
                const auto restarted = factory->CreateSubject<bool, MediaStatus>();
                // Replacing the section changes state that belongs to the main dispatcher. The
                // task holds a weak reference, so a restart still waiting in the queue does not
                // keep the segment alive.
                self->mainDispatcher_->Dispatch(
                    [weak, factory, restarted, startAndTarget] {
                        const auto segment = weak.lock();
                        if (!segment) {
                            return;
                        }
                        // The old section is cut off before the gate is reset, so its last chunks
                        // cannot count as progress of the new one.
                        Subscription old = std::move(segment->sectionSubscription_);
                        old.reset();
                        segment->chunkReadyGate_->Reset();
                        // Counted against the gate's maximum: what the old section fetched would pause the new
                        // one before the gate has seen enough of it to become ready.
                        segment->totalAmountOfChunksProduced_.store(0, std::memory_order_release);
                        // Removes section start times left over from before the seek. The loop
                        // body is empty because pop does the work and returns false once a queue
                        // has no more.
                        for (auto& queue : segment->sectionStartTimeQueues_) {
                            Time discarded;
                            while (queue.pop(discarded)) {
                            }
                        }
                        // The desired duration counts from the segment start, so the part before
                        // the target is taken off. With a start of 12:00:00, a target of 12:00:30
                        // and 120 seconds desired, the offset is 30 seconds and the new section
                        // gets 90. A missing duration stays missing, and later changes of the
                        // desired duration are shortened by the same offset.
                        const Duration offset((startAndTarget.second - startAndTarget.first).total_microseconds());
                        const auto duration = segment->desiredSegmentDurationObservable_->Map<OptionalDuration>(
                            [offset](const OptionalDuration& desired) -> OptionalDuration {
                                if (!desired) {
                                    return desired;
                                }
                                return OptionalDuration(*desired - offset);
                            });
                        // Wraps the target as a one-value observable, the form in which
                        // CreateAndStartNewDvrSection takes a start time.
                        const auto start =
                            observable::ObservableOperators::Just<Time, MediaStatus>(*factory, startAndTarget.second);
                        auto section = segment->CreateAndStartNewDvrSection(start, duration);
                        std::swap(segment->sectionSubscription_, section);
                        // Sent once the new section's subscription is stored, because the next
                        // step lets fetching go on.
                        restarted->OnNext(true);
                    },
                    "std::shared_ptr<observable::IObservable<bool, MediaStatus>> "
                    "tavrin::media::dvr::DvrSegment::TrySeek restart");
                return restarted;
            })
            ->FlatMapLatest<bool>([weak, factory](const bool&) -> std::shared_ptr<BoolObservable> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<bool, MediaStatus>(*factory);
                }
                // Fetching resumes after the old section has been replaced. The seek is then
                // answered by the first true value of isReadySubject_, so OK means ready to play
                // and not just restarted.
                self->pauseChunkFlingingSubject_->OnNext(false);
                return self->isReadySubject_;
            })
            ->Filter([](const bool& ready) { return ready; })
            ->Take(1);
    // A failure is sent as an ordinary value, not as an error, so the caller reads success and
    // refusal from the same MediaStatus.
    return chain->Subscribe(
        observable::Subscriber<bool, MediaStatus>([result](const bool&) { result->OnNext(MediaStatus::OK); }, [] {},
                                                  [result](const MediaStatus& status) { result->OnNext(status); }));
}

std::shared_ptr<observable::IObservable<bool, MediaStatus>> DvrSegment::ValidateSeekArgument(const Time& target) const {
    const std::weak_ptr<const DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;
    using StartAndDuration = std::pair<Time, OptionalDuration>;
    // Takes the desired duration once, so the target is checked against the value current at that
    // moment and later changes do not repeat the check.
    return observable::ObservableOperators::MapWithError<OptionalDuration, MediaStatus>(
               desiredSegmentDurationObservable_, [](const OptionalDuration& duration) { return duration; },
               [](const std::exception&) { return MediaStatus::Failed; })
        ->Take(1)
        ->FlatMapLatest<StartAndDuration>(
            [weak, factory](const OptionalDuration& duration)
                -> std::shared_ptr<observable::IObservable<StartAndDuration, MediaStatus>> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<StartAndDuration, MediaStatus>(*factory);
                }
                return self->GetSegmentStartTimeObservable()->Map<StartAndDuration>(
                    [duration](const Time& start) { return StartAndDuration(start, duration); });
            })
        ->FlatMapLatest<bool>(
            [weak, factory,
             target](const StartAndDuration& window) -> std::shared_ptr<observable::IObservable<bool, MediaStatus>> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Empty<bool, MediaStatus>(*factory);
                }
                const Time& start = window.first;
                // Both ends of the range are allowed. With a start of 12:00:00 and a duration of
                // 60 seconds, 12:00:00 and 12:01:00 pass, while 11:59:59 and 12:01:01 are refused.
                if (target < start) {
                    TAVRIN_LOG(self->logger_, Warn)
                        << *self << ": Cannot seek to [" << DvrSegmentSeekZulu(target)
                        << "] because seek time comes before segment start time [" << DvrSegmentSeekZulu(start) << "]";
                    // The error passes through the rest of the seek chain and reaches the caller
                    // as the value Failed. No step that pauses or clears has run by then, so a
                    // refused seek leaves the current section in place.
                    return observable::ObservableOperators::Throw<bool, MediaStatus>(*factory, MediaStatus::Failed);
                }
                // Without a desired duration the segment has no known end, so the start is the
                // only limit.
                if (window.second) {
                    const Time end = start + boost::posix_time::microseconds(window.second->count());
                    if (end < target) {
                        TAVRIN_LOG(self->logger_, Warn)
                            << *self << ": Cannot seek to [" << DvrSegmentSeekZulu(target)
                            << "] because seek time comes after the end of this segment [" << DvrSegmentSeekZulu(end)
                            << "]. Current desired segment duration is [" << window.second->count() << "us]";
                        return observable::ObservableOperators::Throw<bool, MediaStatus>(*factory, MediaStatus::Failed);
                    }
                }
                return observable::ObservableOperators::Just<bool, MediaStatus>(*factory, true);
            });
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
