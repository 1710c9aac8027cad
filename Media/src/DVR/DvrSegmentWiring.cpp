// The chains of a DVR segment: set-up and tear-down, the segment window, sections, the chunk media
// stream, chunk intake, readiness, queued-duration accounting and the release of chunks to the importer.
#include "Media/DVR/DvrSegment.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/ChunkReadyGate.h"
#include "Media/DVR/ChunkRefetcher.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/ChunkUtilities.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrSection.h"
#include "Media/DVR/DvrSectionFactory.h"
#include "Media/DVR/IChunkServer.h"
#include "Pipeline/Control/ControlPayloadType.h"

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using DvrSegmentWiringDuration = std::chrono::microseconds;
using DvrSegmentWiringTime = boost::posix_time::ptime;
using DvrSegmentWiringBoolObservable = observable::IObservable<bool, MediaStatus>;

// In microseconds, so one second. The comparison in the readiness chain is strict: exactly 1000000
// is not enough.
constexpr int64_t kDvrSegmentReadyQueuedDuration = 1000000;
// In microseconds. Backlog changes smaller than this are held back from the chains that listen to
// the regulator.
constexpr int64_t kDvrSegmentRegulatorChangeStep = 100000;

std::string DvrSegmentZulu(const DvrSegmentWiringTime& time) {
    std::ostringstream stream;
    logging::TimeLogging::DateTimeToStreamInZuluFormat(&stream, time);
    return stream.str();
}

// An unset duration prints as "N/A", so log lines can tell it from a duration of zero, which
// prints as "0us".
std::string DvrSegmentDurationText(const boost::optional<DvrSegmentWiringDuration>& duration) {
    return duration ? std::to_string(duration->count()) + "us" : std::string("N/A");
}

// Completes without a value. The chains return it once the segment is gone, which ends that branch
// without reporting an error.
template <typename T>
std::shared_ptr<observable::IObservable<T, MediaStatus>> DvrSegmentEmpty(const observable::ObservableFactory& factory) {
    return observable::ObservableOperators::Empty<T, MediaStatus>(factory);
}

}  // namespace

// Set-up has to come first: a section's creation waits for the chunk media stream that set-up
// publishes, and its chunks arrive through the subscription that set-up makes on the section
// output. After the swap the local holds the previous section subscription, which is let go on
// return, when the new one is already in place.
void DvrSegment::PrepareToBecomeReady() {
    setUpTearDown_.GuardedStartAndWait([this] { EnsureObservablesAndSubscriptionsAreSetUp(); });
    auto section = CreateAndStartNewDvrSection(GetSegmentStartTimeObservable(), desiredSegmentDurationObservable_);
    std::swap(sectionSubscription_, section);
}

// Builds each chain and stores its subscription in a member. The callbacks capture a weak pointer,
// because a strong one held by a subscription that the segment itself owns would keep the segment
// alive for good. Each callback locks it and does nothing, or returns a harmless observable, when
// the segment has gone.
void DvrSegment::EnsureObservablesAndSubscriptionsAreSetUp() {
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;

    // Chunks from the sections' threads move onto the main dispatcher.
    {
        const auto retrieved = retrievedChunksSubject_;
        const auto dispatcher = mainDispatcher_;
        auto hop = sectionOutputSubject_->Subscribe(observable::Subscriber<ChunkWithSectionInfo, MediaStatus>(
            [retrieved, dispatcher](const ChunkWithSectionInfo& chunk) {
                // The task captures the subject and a copy of the chunk rather than the segment,
                // so it can still run after the segment has been destroyed. Failures take the same
                // route below, which keeps them behind chunks that were dispatched earlier.
                dispatcher->Dispatch([retrieved, chunk] { retrieved->OnNext(chunk); },
                                     "DvrSegment: retrieved chunk to the main dispatcher");
            },
            [] {},
            [retrieved, dispatcher](const MediaStatus& status) {
                dispatcher->Dispatch([retrieved, status] { retrieved->OnError(status); },
                                     "DvrSegment: section failure to the main dispatcher");
            }));
        std::swap(sectionOutputSubscription_, hop);
    }

    // The chunk media stream of this set-up.
    const auto streams = factory->CreateBehaviorSubject<ChunkMediaStreamPointer, MediaStatus>();
    {
        // The result goes into a behavior subject, so a section created later still gets the
        // stream that was made here. An error, such as too many media types, is kept in the same
        // way and reaches both section creation and the importer.
        auto creation =
            CreateChunkMediaStream()->Subscribe(observable::Subscriber<ChunkMediaStreamPointer, MediaStatus>(
                [streams](const ChunkMediaStreamPointer& stream) { streams->OnNext(stream); }, [] {},
                [streams](const MediaStatus& status) { streams->OnError(status); }));
        std::swap(chunkMediaStreamSubscription_, creation);
    }
    // Publishing the new inner observable makes the FlatMapLatest consumers leave the stream of an
    // earlier set-up and follow this one. It is published after the creation above was started;
    // the behavior subject covers a stream that was already delivered.
    chunkMediaStreamObservableSubject_->OnNext(streams);

    // Released chunks wait for the latest chunk media stream, in order.
    {
        auto configuration =
            chunkMediaStreamObservableSubject_
                ->FlatMapLatest<ChunkMediaStreamPointer>(
                    [](const std::shared_ptr<ChunkMediaStreamObservable>& observable) { return observable; })
                ->ObserveOn(mainDispatcher_)
                ->Subscribe(observable::Subscriber<ChunkMediaStreamPointer, MediaStatus>(
                    [weak](const ChunkMediaStreamPointer& stream) {
                        if (const auto self = weak.lock()) {
                            // The stream is stored before the pending chunks are passed on,
                            // because PassPendingChunksToImporter reads this member and returns
                            // early while it is null.
                            self->latestChunkMediaStream_ = stream;
                            self->PassPendingChunksToImporter();
                        }
                    },
                    [] {},
                    [weak](const MediaStatus& status) {
                        if (const auto self = weak.lock()) {
                            // Without a stream the waiting chunks can't be delivered, so they are
                            // dropped and the importer gets the error instead.
                            self->pendingImporterChunks_.clear();
                            self->importerChunksSubject_->OnError(status);
                        }
                    }));
        std::swap(chunkMediaStreamConfigurationSubscription_, configuration);
    }

    // A set duration drops chunks outside the new window and restarts the section.
    {
        // An unset duration is filtered out, so clearing the duration neither trims the queue nor
        // restarts the section. A newer duration replaces a decision that is still waiting for the
        // start time.
        auto restart =
            GetDesiredSegmentDurationObservable()
                ->Filter([](const OptionalDuration& duration) { return duration.has_value(); })
                ->FlatMapLatest<bool>([weak, factory](
                                          const OptionalDuration&) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
                    const auto self = weak.lock();
                    if (!self) {
                        return DvrSegmentEmpty<bool>(*factory);
                    }
                    return self->OnSegmentStartAndDuration([weak](const Time& start, const OptionalDuration& duration) {
                        const auto alive = weak.lock();
                        if (!alive) {
                            return false;
                        }
                        // The section is restarted only if chunks were really removed. If
                        // everything queued still fits the new window, the running section carries
                        // on.
                        if (alive->RemoveOutOfSegmentWindowChunks(start, duration)) {
                            TAVRIN_LOG(alive->logger_, Info)
                                << *alive << ": creating new section for segment with start time ["
                                << DvrSegmentZulu(start) << "] and duration [" << DvrSegmentDurationText(duration)
                                << "] because segment duration has been set and we had to remove out of segment "
                                   "chunks from the queue";
                            // The new section subscription is made before the old one is released
                            // at the end of this block, and currentSection_ is cleared inside the
                            // call until the new section has started.
                            auto section = alive->CreateAndStartNewDvrSection(alive->GetSegmentStartTimeObservable(),
                                                                              alive->desiredSegmentDurationObservable_);
                            std::swap(alive->sectionSubscription_, section);
                        }
                        // The value only tells the chain that the decision ran; the subscriber
                        // below ignores it.
                        return true;
                    });
                })
                ->Subscribe(observable::Subscriber<bool, MediaStatus>([](const bool&) {}));
        std::swap(desiredSegmentDurationSubscription_, restart);
    }

    // Accounting over the importer queue and the regulator's backlog.
    const auto importerQueueSizes = importerQueueSizeSubject_->ObserveOn(chunkMediaStreamDispatcher_);
    // Stored atomically because GetIsImporterQueueEmptyObservable may load the pointer on another
    // thread while set-up or tear-down replaces it.
    std::atomic_store(&importerQueueSizeObservable_, importerQueueSizes);
    // Remembers the last backlog that passed the filter. The maximum value means that none has
    // passed yet, so the first backlog always goes through. The guard is shared by pointer because
    // the filter's function object may be copied.
    const auto changeGuard = std::make_shared<std::atomic<int64_t>>(std::numeric_limits<int64_t>::max());
    const auto mediaDispatcher = chunkMediaStreamDispatcher_;
    const auto regulatorBacklog =
        rateRegulatorQueuedPayloadsSubject_
            ->Filter([changeGuard](const Duration& duration) {
                // The comparison is with the last value that passed, not the last one seen, so
                // slow drift still gets through. After 500000 has passed, 560000 is held back,
                // since it differs by 60000, while 600000 passes and becomes the new reference.
                const int64_t last = changeGuard->load(std::memory_order_acquire);
                // Computed without overflow against the guard's initial value.
                const bool passes = last == std::numeric_limits<int64_t>::max() ||
                                    std::llabs(duration.count() - last) >= kDvrSegmentRegulatorChangeStep;
                if (passes) {
                    changeGuard->store(duration.count(), std::memory_order_release);
                }
                return passes;
            })
            ->FlatMapLatest<Duration>([weak, factory, mediaDispatcher](const Duration& duration)
                                          -> std::shared_ptr<observable::IObservable<Duration, std::exception>> {
                if (!weak.lock()) {
                    return observable::ObservableOperators::Empty<Duration, std::exception>(*factory);
                }
                // Moves the value onto the chunk media stream dispatcher, where the importer queue
                // sizes are delivered as well. If a newer backlog arrives before the task has run,
                // FlatMapLatest has already switched to the newer one and the older value goes no
                // further.
                return factory->CreateObservable<Duration, std::exception>(
                    [weak, mediaDispatcher,
                     duration](const std::shared_ptr<observable::ISubscriber<Duration, std::exception>>& subscriber) {
                        if (weak.lock()) {
                            mediaDispatcher->Dispatch([subscriber, duration] { subscriber->OnNext(duration); },
                                                      "DvrSegment: regulator backlog to the chunk media stream "
                                                      "dispatcher");
                        }
                        // There is nothing to cancel here: the dispatched task holds only the
                        // subscriber and the value.
                        return std::unique_ptr<disposable::IDisposable>(std::make_unique<disposable::NullDisposable>());
                    });
            })
            ->ShareReplayLatestWhileConnected();
    // Also read through an atomic load, by
    // GetRateRegulatorHasLessThanACompleteChunkQueuedObservable. The readiness chain below uses
    // the local pointer instead, so it doesn't depend on when this member is cleared.
    std::atomic_store(&rateRegulatorQueuedPayloadsObservable_, regulatorBacklog);
    {
        auto regulator = regulatorBacklog->Subscribe(
            observable::Subscriber<Duration, std::exception>([weak](const Duration& duration) {
                if (const auto self = weak.lock()) {
                    // The amount is stored before publishing, because PublishTotalQueuedDuration
                    // takes its parts from the members and not from the event.
                    self->amountOfQueuedPayloadsAtRateRegulator_.store(duration.count());
                    self->PublishTotalQueuedDuration();
                }
            }));
        std::swap(rateRegulatorQueuedPayloadsSubscription_, regulator);
        auto importer = importerQueueSizes->Subscribe(
            observable::Subscriber<unsigned long, std::exception>([weak](const unsigned long& size) {
                if (const auto self = weak.lock()) {
                    // This is a number of entries and not a duration; PublishTotalQueuedDuration
                    // turns it into time with the duration of the last chunk.
                    self->importerQueueSize_.store(size);
                    self->PublishTotalQueuedDuration();
                }
            }));
        std::swap(importerQueueSizeSubscription_, importer);
        // The emitted amount is ignored, since PublishTotalQueuedDuration asks the queue for its
        // current amount. The event only says that the total has to be worked out again.
        auto queue = chunkQueue_->GetAmountOfQueuedDataObservable()->Subscribe(
            observable::Subscriber<Duration, MediaStatus>([weak](const Duration&) {
                if (const auto self = weak.lock()) {
                    self->PublishTotalQueuedDuration();
                }
            }));
        std::swap(chunkQueueSizeSubscription_, queue);
    }

    // Release: the oldest good chunk goes once the importer is empty, the regulator holds less than a
    // chunk and playback is not paused. Taking the chunk changes the queue this chain starts from, so it
    // runs as a task of its own on the main dispatcher: switching the chain from inside the chain's own
    // event there would wait for the chunk media stream dispatcher's event in the chain, which in turn
    // waits for that event to end.
    {
        const auto empty = [factory] { return DvrSegmentEmpty<bool>(*factory); };
        const auto dispatcher = mainDispatcher_;
        // The stages nest through FlatMapLatest, so a new queue amount abandons a wait in progress
        // and starts again from the importer check. An amount of 0 is filtered out, which stops
        // the chain when the last queued chunk has been taken.
        auto release =
            chunkQueue_->GetAmountOfQueuedDataObservable()
                ->Filter([](const Duration& queued) { return queued.count() >= 1; })
                ->FlatMapLatest<bool>(
                    [weak, empty](const Duration&) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
                        const auto self = weak.lock();
                        // This stage is not limited to one value: each further report of an empty
                        // importer runs the two checks below again, and so may release another
                        // chunk. The later stages take one value each time they are entered.
                        return self ? self->GetIsImporterQueueEmptyObservable() : empty();
                    })
                ->FlatMapLatest<bool>([weak, empty](const bool&) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
                    const auto self = weak.lock();
                    return self ? self->GetRateRegulatorHasLessThanACompleteChunkQueuedObservable() : empty();
                })
                ->FlatMapLatest<bool>([weak, empty](const bool&) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
                    const auto self = weak.lock();
                    return self ? self->GetIsNotPausedObservable() : empty();
                })
                ->Subscribe(observable::Subscriber<bool, MediaStatus>(
                    [weak, dispatcher](const bool&) {
                        dispatcher->Post(
                            [weak] {
                                if (const auto self = weak.lock()) {
                                    // The queue may have changed between the event and this task,
                                    // or may hold only failed chunks, so getting no chunk is a
                                    // normal result and nothing is passed on.
                                    if (auto chunk = self->TakeOldestGoodChunk()) {
                                        self->PassToImporter(*chunk);
                                    }
                                }
                            },
                            "DvrSegment: release of the oldest good chunk");
                    },
                    [] {},
                    [weak](const MediaStatus& status) {
                        if (const auto self = weak.lock()) {
                            // A failure in any stage of the release chain ends up at the importer,
                            // which then gets no more chunks from this subject.
                            self->importerChunksSubject_->OnError(status);
                        }
                    }));
        std::swap(chunkReleaseSubscription_, release);
    }

    // Intake of every retrieved chunk.
    {
        const auto ready = isReadySubject_;
        // FlatMapLatest ties the validation to the newest chunk: if another chunk arrives while
        // TakeInChunk's observable still waits for a start time or duration, the older validation
        // is abandoned. The queueing itself has been done by then, because TakeInChunk does it
        // before it returns.
        auto intake =
            retrievedChunksSubject_
                ->FlatMapLatest<ChunkWithSectionInfo>(
                    [weak, factory](const ChunkWithSectionInfo& chunk)
                        -> std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>> {
                        const auto self = weak.lock();
                        return self ? self->TakeInChunk(chunk) : DvrSegmentEmpty<ChunkWithSectionInfo>(*factory);
                    })
                ->Subscribe(observable::Subscriber<ChunkWithSectionInfo, MediaStatus>(
                    [](const ChunkWithSectionInfo&) {}, [] {},
                    [weak](const MediaStatus& status) {
                        if (const auto self = weak.lock()) {
                            // Section failures arrive here too, through the retrieved chunks
                            // subject, so those who wait for readiness learn that it will not
                            // come.
                            self->isReadySubject_->OnError(status);
                        }
                    }));
        std::swap(chunkIntakeSubscription_, intake);
    }

    // Fetching resumes once playout has started.
    {
        // This is the counterpart of TakeInChunk, which asks for a pause when enough data was
        // produced before playout. A value of false is ignored, so it leaves a requested pause as
        // it is.
        auto resume = isPlayoutStartedSubject_->Subscribe(
            observable::Subscriber<bool, std::exception>([weak](const bool& started) {
                const auto self = weak.lock();
                if (self && started) {
                    self->pauseChunkFlingingSubject_->OnNext(false);
                }
            }));
        std::swap(playoutStartedSubscription_, resume);
    }

    // Readiness: the gate is ready and then more than a second is queued at the regulator.
    {
        const auto regulator = regulatorBacklog;
        const auto dispatcher = mainDispatcher_;
        // A gate that turns unready emits false at once and, through FlatMapLatest, drops a
        // pending wait for the regulator. A gate that is ready emits nothing until the backlog is
        // large enough.
        auto readiness =
            chunkReadyGate_->GetIsReadyObservable()
                ->FlatMapLatest<bool>([weak, factory, regulator, dispatcher](
                                          const bool& gateReady) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
                    const auto self = weak.lock();
                    if (!self) {
                        return observable::ObservableOperators::Just<bool, MediaStatus>(*factory, false);
                    }
                    // Kept apart from isReady_, which also needs the regulator backlog.
                    // ReadAheadWindowFor reads this flag, so the bandwidth table can come into use
                    // before the segment reports ready.
                    self->chunkReadyGateIsReady_.store(gateReady);
                    if (!gateReady) {
                        return observable::ObservableOperators::Just<bool, MediaStatus>(*factory, false);
                    }
                    // The regulator stream replays its latest value, so a backlog that was already
                    // large enough when the gate became ready counts without waiting for a new
                    // change.
                    return observable::ObservableOperators::MapWithError<bool, MediaStatus>(
                               regulator,
                               [](const Duration& queued) { return queued.count() > kDvrSegmentReadyQueuedDuration; },
                               [](const std::exception& error) -> MediaStatus {
                                   TAVRIN_FAIL(
                                       "rateRegulatorQueuedPayloadsObservable_ is never expected to fail. But "
                                       "got: "
                                       << error.what());
                                   return MediaStatus::Failed;
                               })
                        ->Filter([](const bool& above) { return above; })
                        ->Take(1)
                        ->FlatMapLatest<bool>([factory, dispatcher](const bool&) {
                            // Only the first backlog above the limit is used, so a later drop does
                            // not take readiness back; only the gate can do that. The backlog
                            // arrives on the chunk media stream dispatcher, hence the move to the
                            // main one. The false values above are emitted directly on the gate's
                            // thread.
                            return factory->CreateObservable<bool, MediaStatus>(
                                [dispatcher](
                                    const std::shared_ptr<observable::ISubscriber<bool, MediaStatus>>& subscriber) {
                                    dispatcher->Dispatch([subscriber] { subscriber->OnNext(true); },
                                                         "DvrSegment: ready on the main dispatcher");
                                    return std::unique_ptr<disposable::IDisposable>(
                                        std::make_unique<disposable::NullDisposable>());
                                });
                        });
                })
                ->Subscribe(observable::Subscriber<bool, MediaStatus>(
                    [weak](const bool& ready) {
                        if (const auto self = weak.lock()) {
                            TAVRIN_LOG(self->logger_, Info)
                                << *self << ": ready status changed to [" << static_cast<int>(ready) << "]";
                            // The flag is set before the subject emits, so a subscriber that reads
                            // isReady_ from its callback sees the value it was just told.
                            self->isReady_.store(ready);
                            self->isReadySubject_->OnNext(ready);
                        }
                    },
                    [] {},
                    [weak](const MediaStatus& status) {
                        if (const auto self = weak.lock()) {
                            self->isReadySubject_->OnError(status);
                        }
                    }));
        std::swap(readinessSubscription_, readiness);
    }
}

// Releases the subscriptions one after the other under the same guard that set-up uses. The
// duration chain goes first, so that a change of duration can't start a new section while the rest
// is being taken down.
void DvrSegment::EnsureObservablesAndSubscriptionsAreTornDown() {
    setUpTearDown_.GuardedStopAndWait([this] {
        auto release = [](Subscription& member) {
            // Moving the subscription out first empties the member before the disposal runs, so
            // code reached from the disposal does not find a half-released subscription there.
            Subscription old = std::move(member);
            old.reset();
        };
        release(desiredSegmentDurationSubscription_);
        // The release chain may be reading them on another thread.
        std::atomic_store(&importerQueueSizeObservable_, decltype(importerQueueSizeObservable_)());
        std::atomic_store(&rateRegulatorQueuedPayloadsObservable_, decltype(rateRegulatorQueuedPayloadsObservable_)());
        release(rateRegulatorQueuedPayloadsSubscription_);
        release(importerQueueSizeSubscription_);
        release(chunkQueueSizeSubscription_);
        release(chunkReleaseSubscription_);
        release(chunkIntakeSubscription_);
        release(playoutStartedSubscription_);
        release(readinessSubscription_);
    });
}

// Gives the start time the MediaStatus error type the chains here need. An exception is logged and
// becomes MediaStatus::Failed. Only the logger is captured, so the observable does not keep the
// segment alive.
std::shared_ptr<observable::IObservable<DvrSegment::Time, MediaStatus>> DvrSegment::GetSegmentStartTimeObservable()
    const {
    const auto logger = logger_;
    return observable::ObservableOperators::MapWithError<Time, MediaStatus>(
        segmentStartTimeObservable_, [](const Time& time) { return time; },
        [logger](const std::exception& error) {
            TAVRIN_LOG(logger, Warn) << "Section start time observable failed with unexpected exception ["
                                     << error.what() << "]";
            return MediaStatus::Failed;
        });
}

// The same error conversion as for the start time. Unset durations are passed through unchanged,
// so callers that need a real duration must filter them out.
std::shared_ptr<observable::IObservable<DvrSegment::OptionalDuration, MediaStatus>>
DvrSegment::GetDesiredSegmentDurationObservable() const {
    const auto logger = logger_;
    return observable::ObservableOperators::MapWithError<OptionalDuration, MediaStatus>(
        desiredSegmentDurationObservable_, [](const OptionalDuration& duration) { return duration; },
        [logger](const std::exception& error) {
            TAVRIN_LOG(logger, Warn) << "Desired segment duration observable failed with unexpected exception ["
                                     << error.what() << "]";
            return MediaStatus::Failed;
        });
}

// Calls the given function once per subscription, with one start time and then one duration, and
// emits its result. Nothing happens until both have arrived; after that, later changes are
// ignored. Callers that have to follow changes must ask again, as the duration chain and the chunk
// validation do.
std::shared_ptr<observable::IObservable<bool, MediaStatus>> DvrSegment::OnSegmentStartAndDuration(
    std::function<bool(const Time&, const OptionalDuration&)>&& decide) const {
    const auto self = shared_from_this();
    const std::weak_ptr<const DvrSegment> weak = self;
    const auto factory = observableFactory_;
    // Held by shared pointer so that copies of the lambdas below share one function object along
    // with whatever state it captured.
    const auto shared = std::make_shared<std::function<bool(const Time&, const OptionalDuration&)>>(std::move(decide));
    return GetSegmentStartTimeObservable()->Take(1)->FlatMapLatest<bool>(
        [weak, factory, shared](const Time& start) -> std::shared_ptr<DvrSegmentWiringBoolObservable> {
            const auto alive = weak.lock();
            if (!alive) {
                return DvrSegmentEmpty<bool>(*factory);
            }
            // The duration is subscribed to only after the start time has arrived, so the value
            // used is the one in force at that moment and not an earlier one.
            return alive->GetDesiredSegmentDurationObservable()->Take(1)->Map<bool>(
                [shared, start](const OptionalDuration& duration) { return (*shared)(start, duration); });
        });
}

// Returns whether the queue dropped something. Callers use that to decide on a new section, since
// the running one no longer matches what is queued.
bool DvrSegment::RemoveOutOfSegmentWindowChunks(const Time& start, const OptionalDuration& duration) {
    Duration removed(0);
    const bool result = chunkQueue_->RemoveOutOfSegmentWindowChunks(start, duration, &removed);
    if (result) {
        TAVRIN_LOG(logger_, Info) << *this << ": Cleared [" << removed.count()
                                  << "us] worth of chunks from queue because they are not within the desired segment "
                                     "window with duration ["
                                  << DvrSegmentDurationText(duration) << "]";
    }
    return result;
}

// Emits true whenever the importer reports a size of zero and stays silent for other sizes. It
// does not stop after the first one, so a single subscription can trigger several releases.
std::shared_ptr<observable::IObservable<bool, MediaStatus>> DvrSegment::GetIsImporterQueueEmptyObservable() const {
    // Torn down: the chains that still ask get nothing more.
    const auto sizes = std::atomic_load(&importerQueueSizeObservable_);
    if (!sizes) {
        return DvrSegmentEmpty<bool>(*observableFactory_);
    }
    const auto logger = logger_;
    return observable::ObservableOperators::MapWithError<bool, MediaStatus>(
               sizes, [](const unsigned long& size) { return size == 0; },
               [logger](const std::exception& error) {
                   TAVRIN_LOG(logger, Warn)
                       << "importerQueueSizeObservable_ has failed with unexpected exception [" << error.what() << "]";
                   return MediaStatus::Failed;
               })
        ->Filter([](const bool& empty) { return empty; });
}

// Emits true once, as soon as the regulator holds less than the duration of the last chunk taken
// in, and then completes. That keeps chunks in the segment's queue, where they can still be
// removed or refetched, until the regulator is nearly drained.
std::shared_ptr<observable::IObservable<bool, MediaStatus>>
DvrSegment::GetRateRegulatorHasLessThanACompleteChunkQueuedObservable() const {
    const auto backlog = std::atomic_load(&rateRegulatorQueuedPayloadsObservable_);
    if (!backlog) {
        return DvrSegmentEmpty<bool>(*observableFactory_);
    }
    // Read once per call, so a chunk that arrives later does not change a wait already in
    // progress. With a last chunk of 2000000us, a backlog of 1900000us passes and one of 2000000us
    // does not.
    const int64_t threshold = lastChunkDuration_.load();
    return observable::ObservableOperators::MapWithError<bool, MediaStatus>(
               backlog, [threshold](const Duration& queued) { return queued.count() < threshold; },
               [](const std::exception&) { return MediaStatus::Failed; })
        ->Filter([](const bool& less) { return less; })
        ->Take(1);
}

// Any control other than a pause counts as not paused. It emits true once and completes; after a
// pause it waits until a different control comes through.
std::shared_ptr<observable::IObservable<bool, MediaStatus>> DvrSegment::GetIsNotPausedObservable() const {
    const auto logger = logger_;
    return observable::ObservableOperators::MapWithError<bool, MediaStatus>(
               playoutControlSubject_->Filter([](const ControlInfo& info) {
                   return info.GetControlPayloadType() != pipeline::control::ControlPayloadType::kPause;
               }),
               [](const ControlInfo&) { return true; },
               [logger](const std::exception& error) {
                   TAVRIN_LOG(logger, Warn)
                       << "Received unexpected exception [" << error.what() << "] from playoutControlSubject_";
                   return MediaStatus::Failed;
               })
        ->Take(1)
        ->SubscribeOn(mainDispatcher_)
        ->ObserveOn(mainDispatcher_);
}

// Waits in turn for a server, a start time and the chunk media stream, one of each, and then
// creates and starts the section on the main dispatcher. The caller has to keep the returned
// subscription: giving it up cancels a creation that has not run yet.
DvrSegment::Subscription DvrSegment::CreateAndStartNewDvrSection(
    const std::shared_ptr<observable::IObservable<Time, MediaStatus>>& sectionStartTime,
    const std::shared_ptr<DesiredDurationObservable>& desiredSectionDuration) {
    const auto self = shared_from_this();
    const std::weak_ptr<DvrSegment> weak = self;
    // Cleared at once, so that nobody takes the section being replaced for the current one while
    // the new one waits for its inputs.
    currentSection_.Store(nullptr);

    const auto factory = observableFactory_;
    const auto disposables = disposableFactory_;
    const auto streams = chunkMediaStreamObservableSubject_;
    using ServerAndStart = std::pair<std::shared_ptr<IChunkServer>, Time>;
    using StreamAndStart = std::pair<ChunkMediaStreamPointer, ServerAndStart>;
    using SectionObservable = observable::IObservable<std::shared_ptr<DvrSection>, MediaStatus>;

    const auto chain =
        chunkServerObservable_->Take(1)
            ->FlatMapLatest<ServerAndStart>([sectionStartTime](const std::shared_ptr<IChunkServer>& server) {
                return sectionStartTime->Take(1)->Map<ServerAndStart>(
                    [server](const Time& start) { return ServerAndStart(server, start); });
            })
            ->FlatMapLatest<StreamAndStart>([streams](const ServerAndStart& serverAndStart) {
                return streams
                    ->FlatMapLatest<ChunkMediaStreamPointer>(
                        [](const std::shared_ptr<ChunkMediaStreamObservable>& observable) { return observable; })
                    ->Take(1)
                    ->Map<StreamAndStart>([serverAndStart](const ChunkMediaStreamPointer& stream) {
                        return StreamAndStart(stream, serverAndStart);
                    });
            })
            ->FlatMapLatest<std::shared_ptr<DvrSection>>([weak, factory, disposables,
                                                          desiredSectionDuration](const StreamAndStart& streamAndStart)
                                                             -> std::shared_ptr<SectionObservable> {
                return factory->CreateObservable<std::shared_ptr<DvrSection>, MediaStatus>(
                    [weak, disposables, desiredSectionDuration, streamAndStart](
                        const std::shared_ptr<observable::ISubscriber<std::shared_ptr<DvrSection>, MediaStatus>>&
                            subscriber) -> std::unique_ptr<disposable::IDisposable> {
                        const auto alive = weak.lock();
                        if (!alive) {
                            return std::make_unique<disposable::NullDisposable>();
                        }
                        // Shared between the dispatched task and the disposable returned below.
                        // Without it, a section whose subscription was replaced while its task was
                        // still queued would start anyway and send chunks next to its successor.
                        const auto cancelled = std::make_shared<std::atomic<bool>>(false);
                        alive->mainDispatcher_->Dispatch(
                            [weak, cancelled, subscriber, desiredSectionDuration, streamAndStart] {
                                const auto segment = weak.lock();
                                if (!segment || cancelled->load()) {
                                    return;
                                }
                                const auto& stream = streamAndStart.first;
                                const auto& server = streamAndStart.second.first;
                                const Time& start = streamAndStart.second.second;
                                // Has to happen before the section starts: the time base handler
                                // pops one start time per track, and would find an empty queue if
                                // the section's data got there first. A null stream counts as
                                // having no tracks, so nothing is pushed.
                                segment->PushSectionStartTime(stream ? stream->timeBaseObservables.size() : 0, start);
                                // The flingers pause while the segment asks them to or chunks are refetched.
                                const auto refetcher = segment->chunkRefetcher_;
                                // Combines both reasons to pause. With no request but refetching
                                // active the flingers get true; they get false only when neither
                                // holds. A new request value switches to a fresh view of the
                                // refetching state.
                                const auto pause = segment->pauseChunkFlingingSubject_->FlatMapLatest<bool>(
                                    [refetcher](const bool& requested) {
                                        return refetcher->GetRefetchingActiveObservable()->Map<bool>(
                                            [requested](const bool& refetching) { return refetching || requested; });
                                    });
                                const auto section = segment->dvrSectionFactory_->CreateDvrSection(
                                    start, desiredSectionDuration, segment->readAheadWindowDurationSubject_, pause,
                                    segment->totalQueuedDurationSubject_, server, segment->sectionOutputSubject_);
                                // Started before it is announced, so currentSection_ only ever
                                // receives a section that is already running.
                                section->Start();
                                subscriber->OnNext(section);
                            },
                            "DvrSegment::CreateAndStartNewDvrSection");
                        // Disposing only sets the flag. A task that has passed its check is not
                        // interrupted, so its section is still created and started.
                        return disposables->CreateAllDisposable([cancelled] { cancelled->store(true); });
                    });
            });

    const auto ready = isReadySubject_;
    return chain->Subscribe(observable::Subscriber<std::shared_ptr<DvrSection>, MediaStatus>(
        [weak](const std::shared_ptr<DvrSection>& section) {
            if (const auto alive = weak.lock()) {
                TAVRIN_LOG(alive->logger_, Info) << *alive << ": created and started new section [" << *section << "]";
                alive->currentSection_.Store(section);
            }
        },
        [] {},
        [weak](const MediaStatus& status) {
            if (const auto alive = weak.lock()) {
                TAVRIN_LOG(alive->logger_, Warn)
                    << *alive << ": failed to create new section with error [" << status << "]";
                // No section is left to work with after a failure, and the error on the ready
                // subject tells those who wait for the segment.
                alive->currentSection_.Store(nullptr);
                alive->isReadySubject_->OnError(status);
            }
        }));
}

// Stores the start time once per track, since each track's time base takes its own copy from its
// own queue. The loop stops at the smaller of the track count and the number of queues.
void DvrSegment::PushSectionStartTime(size_t trackCount, const Time& sectionStartTime) {
    for (size_t index = 0; index < trackCount && index < sectionStartTimeQueues_.size(); ++index) {
        auto& queue = sectionStartTimeQueues_[index];
        if (!queue.bounded_push(sectionStartTime)) {
            TAVRIN_DEBUG_ASSERT(false, *this << ": Section start time queue for chunk media stream track index ["
                                             << index
                                             << "] is not being popped. Will empty queue, then push current value "
                                                "again.");
            Time discarded;
            // The push failed because the queue is full, which means that nobody is popping it.
            // The old start times are thrown away so that the newest one fits, and a later pop
            // gets the current section's time instead of a stale one.
            while (queue.pop(discarded)) {
            }
            queue.bounded_push(sectionStartTime);
        }
    }
}

// Emits one stream, built from the first manifest that arrives, and then completes. If the server
// changes before its manifest is there, the wait moves to the new server; a change after that does
// not build another stream.
std::shared_ptr<DvrSegment::ChunkMediaStreamObservable> DvrSegment::CreateChunkMediaStream() {
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto dispatcher = mainDispatcher_;
    using ServerAndManifest = std::pair<std::shared_ptr<IChunkServer>, std::shared_ptr<const ChunkServerManifest>>;
    const auto factory = observableFactory_;
    return chunkServerObservable_
        ->FlatMapLatest<ServerAndManifest>([dispatcher](const std::shared_ptr<IChunkServer>& server) {
            // The manifest is moved to the main dispatcher, so the stream is created there. The
            // server travels along with it in the pair, so the two always belong together.
            return server->GetManifest()
                ->ObserveOn(dispatcher)
                ->Map<ServerAndManifest>([server](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                    return ServerAndManifest(server, manifest);
                });
        })
        ->Take(1)
        ->FlatMapLatest<ChunkMediaStreamPointer>(
            [weak, factory](const ServerAndManifest& pair) -> std::shared_ptr<ChunkMediaStreamObservable> {
                const auto self = weak.lock();
                if (!self) {
                    return observable::ObservableOperators::Just<ChunkMediaStreamPointer, MediaStatus>(*factory,
                                                                                                       nullptr);
                }
                const auto& types = pair.second->mediaTypes;
                // Checked before anything is built, because each track needs its own start time
                // queue. Exceeding the limit becomes an error on the stream subject, which fails
                // section creation and the importer rather than playing only some of the tracks.
                if (types.size() > kMaximumChunkMediaStreamTracks) {
                    TAVRIN_LOG(self->logger_, Warn)
                        << *self << ": Attempting to create chunk media stream with [" << types.size()
                        << "], maximum currently supported is [" << kMaximumChunkMediaStreamTracks << "]";
                    return observable::ObservableOperators::Throw<ChunkMediaStreamPointer, MediaStatus>(
                        *factory, MediaStatus::SettingNotSupported);
                }
                return observable::ObservableOperators::Just<ChunkMediaStreamPointer, MediaStatus>(
                    *factory, self->CreateChunkMediaStreamFor(pair.first, pair.second));
            });
}

// Connects the stream to the segment through subjects: chunks go in by importerChunksSubject_,
// while the backlog and the importer queue size come back for the accounting chains. The time
// bases are then replaced by ones that carry section start times.
DvrSegment::ChunkMediaStreamPointer DvrSegment::CreateChunkMediaStreamFor(
    const std::shared_ptr<IChunkServer>& /*server*/, const std::shared_ptr<const ChunkServerManifest>& manifest) {
    ChunkMediaStreamFactory::ChunkMediaStreamOptions options;
    options.mediaTypes = manifest->mediaTypes;
    options.supportPlaybackWhileBackgrounded = dvrConfiguration_->supportPlaybackWhileBackgrounded;
    options.hardwareAcceleratedDecodingMode = dvrConfiguration_->hardwareAcceleratedDecodingMode;
    const auto stream = chunkMediaStreamFactory_->CreateMediaStream(
        options, importerChunksSubject_, rateRegulatorQueuedPayloadsSubject_, importerQueueSizeSubject_,
        chunkMediaStreamPayloadSubject_, isImporterIdleSubject_, playoutControlSubject_, logger_);
    // A null stream is passed on as a value and not as an error. PassPendingChunksToImporter then
    // keeps the chunks waiting.
    if (!stream) {
        return nullptr;
    }
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;
    ChunkMediaStream::TimeBaseObservables timeBases;
    for (size_t index = 0; index < stream->timeBaseObservables.size(); ++index) {
        const auto& entry = stream->timeBaseObservables[index];
        // Each time base event takes the next start time from the queue of its track, in the order
        // in which sections were started. The RTP timestamp is kept and only the time is replaced:
        // RTP 90000 with 12:00:00 at the front of the queue becomes 90000 at 12:00:00.
        timeBases.emplace_back(
            entry.first,
            entry.second->FlatMapLatest<ChunkMediaStream::TimeBaseWithRtp>(
                [weak, factory, index](const ChunkMediaStream::TimeBaseWithRtp& timeBase)
                    -> std::shared_ptr<ChunkMediaStream::TimeBaseObservable> {
                    const auto self = weak.lock();
                    if (!self) {
                        return observable::ObservableOperators::Empty<ChunkMediaStream::TimeBaseWithRtp,
                                                                      std::exception>(*factory);
                    }
                    Time start(boost::posix_time::not_a_date_time);
                    // Events and sections have to match one to one. If the queue is empty, the
                    // time base still goes out, but with not_a_date_time in place of a start time.
                    if (!self->sectionStartTimeQueues_[index].pop(start)) {
                        TAVRIN_LOG(self->logger_, Warn)
                            << *self << ": Attempting to retrieve section start time has failed for RTP timebase ["
                            << timeBase.rtpTimeStampAtTimeBase << "]";
                        start = Time(boost::posix_time::not_a_date_time);
                    }
                    return observable::ObservableOperators::Just<ChunkMediaStream::TimeBaseWithRtp, std::exception>(
                        *factory, ChunkMediaStream::TimeBaseWithRtp{timeBase.rtpTimeStampAtTimeBase, start});
                }));
    }
    return stream->CreateChunkMediaStreamWithUpdatedObservables(std::move(timeBases));
}

// Does the bookkeeping for a chunk and queues it at once, then returns the validation, which runs
// when subscribed to. The order matters: the counters come first, because adding the chunk to the
// queue can set off the accounting and release chains that read them.
std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>> DvrSegment::TakeInChunk(
    const ChunkWithSectionInfo& chunk) {
    // Read once at the start, so the pause decision below rests on the state at the chunk's
    // arrival.
    const bool playoutStarted = isPlayoutStarted_.load(std::memory_order_acquire);
    const Duration duration = chunk.chunkWithInfo.chunk->GetDuration();
    totalAmountOfChunksProduced_.fetch_add(duration.count());
    // Used as the size of a whole chunk by the regulator check and to estimate the importer's
    // share of the queued total.
    lastChunkDuration_.store(duration.count());
    TAVRIN_LOG(logger_, Debug) << *this << ": received chunk. Is last chunk in current section ["
                               << static_cast<int>(chunk.chunkWithInfo.isLastChunk) << "]";
    // The gate sees the chunk before the read-ahead window is chosen, because that choice depends
    // on whether the gate is ready.
    chunkReadyGate_->OnNextChunk(chunk.chunkWithInfo);
    readAheadWindowDurationSubject_->OnNext(ReadAheadWindowFor(chunk));
    // The total includes this chunk. With an observation limit of 5000000us and chunks of
    // 2000000us, the third chunk brings it to 6000000us and asks for the pause. The playout
    // subscription lifts the pause again.
    if (!playoutStarted &&
        totalAmountOfChunksProduced_.load() >= chunkReadyGate_->GetMaximumDurationToObserveBeforeReady().count()) {
        TAVRIN_LOG(logger_, Info) << *this
                                  << ": requesting chunk flinging to pause because we have produced enough data while "
                                     "playout has not been started yet";
        pauseChunkFlingingSubject_->OnNext(true);
    }
    // Queued before validation, so the window check that follows also covers this chunk and can
    // remove it again.
    chunkQueue_->AddChunk(chunk);
    return ValidateChunkEventAndRestartSectionIfNeeded(chunk);
}

// Until the gate is ready, the window is the longest time the gate may need to observe, so that
// fetching can't stop short of what readiness requires. After that the window depends on the
// chunk's average bandwidth.
DvrSegment::Duration DvrSegment::ReadAheadWindowFor(const ChunkWithSectionInfo& chunk) const {
    if (!chunkReadyGateIsReady_.load()) {
        return chunkReadyGate_->GetMaximumDurationToObserveBeforeReady();
    }
    const auto& table = dvrConfiguration_->averageBandwidthToReadAheadWindowDuration;
    if (table.empty()) {
        return chunkReadyGate_->GetMaximumDurationToObserveBeforeReady();
    }
    const auto& manifest = chunk.chunkWithInfo.chunk->GetManifest();
    if (manifest && manifest->averageBandwidth) {
        // Finds the first key that is not below the bandwidth. With keys 1000000 and 3000000, a
        // bandwidth of 2000000 takes the entry for 3000000, and exactly 1000000 takes its own.
        const auto entry = table.lower_bound(*manifest->averageBandwidth);
        // A bandwidth above every key takes the widest window.
        if (entry != table.end()) {
            return entry->second;
        }
    }
    // Also reached when the chunk has no manifest or no known bandwidth.
    return table.rbegin()->second;
}

// Compares the chunk with the current window and starts a new section when the running one is
// finished or no longer fits. Emits the chunk if it lies within the window and otherwise completes
// without a value.
std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>>
DvrSegment::ValidateChunkEventAndRestartSectionIfNeeded(const ChunkWithSectionInfo& chunk) {
    const std::weak_ptr<DvrSegment> weak = shared_from_this();
    const auto factory = observableFactory_;
    const auto fallsWithin = std::make_shared<bool>(false);
    return OnSegmentStartAndDuration([weak, chunk](const Time& start, const OptionalDuration& duration) {
               const auto self = weak.lock();
               if (!self) {
                   return false;
               }
               const bool removed = self->RemoveOutOfSegmentWindowChunks(start, duration);
               const bool within =
                   ChunkUtilities::DoesChunkFallWithinSegment(chunk.chunkWithInfo.chunk, start, duration);
               const bool coversEnd =
                   ChunkUtilities::DoesChunkCoverEndOfSegment(chunk.chunkWithInfo.chunk, start, duration);
               const bool isLast = chunk.chunkWithInfo.isLastChunk;
               // Any one of the four reasons is enough, but a restart also needs a duration.
               // Without one, only the last chunk has an effect, and it ends the section instead
               // of restarting it.
               if (removed || !within || coversEnd || isLast) {
                   if (duration) {
                       TAVRIN_LOG(self->logger_, Info)
                           << *self << ": creating new section for segment with start time [" << DvrSegmentZulu(start)
                           << "] and duration [" << duration->count()
                           << "us] because: didRemoveOutOfSegmentChunksFromQueue [" << static_cast<int>(removed)
                           << "], or chunkDoesNotFallWithinSegment [" << static_cast<int>(!within)
                           << "] or chunkCoversEndOfSegment [" << static_cast<int>(coversEnd)
                           << "], or isLastChunkInCurrentSection [" << static_cast<int>(isLast) << "]";
                       // The new section asks for the start time again, so a window that has moved
                       // since the last section is picked up here.
                       auto section = self->CreateAndStartNewDvrSection(self->GetSegmentStartTimeObservable(),
                                                                        self->desiredSegmentDurationObservable_);
                       std::swap(self->sectionSubscription_, section);
                   } else if (isLast) {
                       TAVRIN_LOG(self->logger_, Info)
                           << *self
                           << ": read last chunk in section. Will not restart section because no duration "
                              "is set.";
                       // Moved into a local, so the member is empty and the finished section's
                       // subscription is released at the end of this block, with no successor.
                       Subscription old = std::move(self->sectionSubscription_);
                   }
               }
               return within;
           })
        ->FlatMapLatest<ChunkWithSectionInfo>(
            [factory,
             chunk](const bool& keep) -> std::shared_ptr<observable::IObservable<ChunkWithSectionInfo, MediaStatus>> {
                if (keep) {
                    return observable::ObservableOperators::Just<ChunkWithSectionInfo, MediaStatus>(*factory, chunk);
                }
                return DvrSegmentEmpty<ChunkWithSectionInfo>(*factory);
            });
}

// Pops until it finds a good chunk, so one call can discard several failed ones. Returns none when
// the queue runs out. The result may still be a failed chunk if it is the last of its section, so
// callers must check the status.
boost::optional<ChunkWithSectionInfo> DvrSegment::TakeOldestGoodChunk() {
    while (auto chunk = chunkQueue_->TryPopOldestChunk()) {
        const auto& item = chunk->chunkWithInfo.chunk;
        if (item->GetStatus() == MediaStatus::OK) {
            return chunk;
        }
        TAVRIN_LOG(logger_, Warn) << *this << ": chunk with index [" << item->GetIndex()
                                  << "] was not retrieved successfully due to [" << item->GetStatus()
                                  << "]. This will leave a gap in playback of [" << item->GetDuration().count()
                                  << "us]";
        // Dropped, the last chunk would take the end of the section with it: the importer still has to
        // learn that nothing follows the files it has.
        if (chunk->chunkWithInfo.isLastChunk) {
            return chunk;
        }
    }
    return boost::none;
}

// Goes through the pending list even when a stream exists, so a new chunk can't overtake those
// already waiting.
void DvrSegment::PassToImporter(const ChunkWithSectionInfo& chunk) {
    pendingImporterChunks_.push_back(chunk);
    PassPendingChunksToImporter();
}

// Chunks wait here, in order, until a chunk media stream exists; none is dropped by a later one.
void DvrSegment::PassPendingChunksToImporter() {
    // Covers both a stream that has not arrived yet and one that arrived as null. The chunks stay
    // in the list until a later stream triggers this method again.
    if (!latestChunkMediaStream_) {
        return;
    }
    while (!pendingImporterChunks_.empty()) {
        // The chunk is taken out of the list before it is sent, so a call that comes back into
        // this method from a subscriber would not send it twice.
        const ChunkWithSectionInfo chunk = std::move(pendingImporterChunks_.front());
        pendingImporterChunks_.pop_front();
        // Comes before the chunk is emitted, so the stream knows the pre-roll offset and follows
        // the right section duration by the time the importer gets the data.
        ConfigureChunkMediaStream(latestChunkMediaStream_, chunk);
        const auto& item = chunk.chunkWithInfo.chunk;
        if (item->GetStatus() == MediaStatus::OK) {
            TAVRIN_LOG(logger_, Debug) << *this << ": passing on next chunk with index [" << item->GetIndex()
                                       << "] to importer. Section start time ["
                                       << DvrSegmentZulu(chunk.sectionStartTime) << "]";
            importerChunksSubject_->OnNext(chunk.chunkWithInfo);
        } else if (chunk.chunkWithInfo.isLastChunk) {
            TAVRIN_LOG(logger_, Info) << *this << ": passing on the end of the section to importer in place of "
                                      << "the last chunk with index [" << item->GetIndex() << "], which has status ["
                                      << item->GetStatus() << "]. Section start time ["
                                      << DvrSegmentZulu(chunk.sectionStartTime) << "]";
            // The chunk is sent despite its status, for its isLastChunk mark. Receivers of this
            // subject therefore have to check the status before they use the data.
            importerChunksSubject_->OnNext(chunk.chunkWithInfo);
        } else {
            TAVRIN_LOG(logger_, Info) << *this << ": not passing on next chunk with index [" << item->GetIndex()
                                      << "] to importer because it has status [" << item->GetStatus()
                                      << "]. Section start time [" << DvrSegmentZulu(chunk.sectionStartTime) << "]";
        }
    }
}

// Sets the stream up for the section the chunk belongs to: it forwards that section's duration,
// and the offset of the section start from the manifest start. The stream must not be null;
// PassPendingChunksToImporter checks that beforehand.
void DvrSegment::ConfigureChunkMediaStream(const ChunkMediaStreamPointer& stream, const ChunkWithSectionInfo& chunk) {
    if (chunk.sectionDuration) {
        // Only the subject is captured, so the forwarding does not hold on to the whole stream.
        const auto target = stream->segmentDurationSubject;
        auto forwarding =
            chunk.sectionDuration->Filter([](const OptionalDuration& duration) { return duration.has_value(); })
                ->Map<Duration>([](const OptionalDuration& duration) { return *duration; })
                ->Subscribe(observable::Subscriber<Duration, std::exception>(
                    [target](const Duration& duration) { target->OnNext(duration); }, [] {},
                    [target](const std::exception& error) { target->OnError(error); }));
        // Replaces the forwarding of the previous chunk, so the stream follows the duration of one
        // section at a time. The old subscription goes at the end of this block. A chunk without a
        // section duration leaves the existing forwarding in place.
        std::swap(segmentDurationForwarding_, forwarding);
    }
    const auto& manifest = chunk.chunkWithInfo.chunk->GetManifest();
    // Without a manifest start there is nothing to measure from, so the stream keeps the offset it
    // was given before.
    if (!manifest || !manifest->startUniversalTime) {
        return;
    }
    const Time& manifestStart = *manifest->startUniversalTime;
    TAVRIN_DEBUG_ASSERT(!(chunk.sectionStartTime < manifestStart),
                        *this << ": start time [" << DvrSegmentZulu(chunk.sectionStartTime)
                              << "] comes before chunk server manifest start [" << DvrSegmentZulu(manifestStart)
                              << "]");
    const auto offset = chunk.sectionStartTime - manifestStart;
    // A start time of not_a_date_time makes the difference special, and that has no meaningful
    // count of microseconds. For normal times, a section start of 12:00:10 against a manifest
    // start of 12:00:00 sends 10000000.
    if (!offset.is_special()) {
        stream->preRollOffsetFromSegmentStartSubject->OnNext(Duration(offset.total_microseconds()));
    }
}

// Adds up what waits in the chunk queue, at the regulator and in the importer, in microseconds.
// The importer's part is an estimate, as its entries are counted at the last chunk's duration:
// 4000000 queued, 1500000 at the regulator and 2 entries of 2000000 give 9500000. The parts are
// read one after another, so the total can be briefly out of step until the next change publishes
// it again.
void DvrSegment::PublishTotalQueuedDuration() {
    const int64_t total = chunkQueue_->GetAmountOfQueuedData().count() + amountOfQueuedPayloadsAtRateRegulator_.load() +
                          static_cast<int64_t>(importerQueueSize_.load()) * lastChunkDuration_.load();
    totalQueuedDurationSubject_->OnNext(Duration(total));
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
