/*
 * Delivers the chunks of a chunk server in index order, one request after another, to each
 * subscriber of GetChunks. Every subscription gets its own job, which takes the index range from
 * the manifest, requests the first chunk and asks for the next one when a chunk arrives. Before
 * each request the job compares the queued playout data with the read-ahead limit and checks the
 * pause flag; if either holds it back, it marks the retrieval as deferred. A later queue update or
 * the end of a pause picks the deferred retrieval up again. Initialize must run before Start, and
 * both need the job to be owned by a shared_ptr.
 */
#include "Media/DVR/ChunkFlinger.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

// Requests are spread over the slots by index modulo this count, so indices 3 and 13 share slot 3.
constexpr size_t kChunkFlingerSubscriptionSlots = 10;
// Applies until the read-ahead observable delivers its first value.
constexpr std::chrono::microseconds kChunkFlingerDefaultReadAhead = std::chrono::seconds(10);

}  // namespace

// The work of one subscription to GetChunks.
class ChunkFlinger::ChunkFlingingJob final : public system::IPrintable,
                                             public disposable::IWrappableInDisposable,
                                             public std::enable_shared_from_this<ChunkFlingingJob> {
public:
    using ChunkSubscriber = observable::ISubscriber<ChunkWithInfo, MediaStatus>;

    // Subscribes to nothing, because shared_from_this works only once a shared_ptr owns the job.
    // Initialize and Start make the subscriptions.
    ChunkFlingingJob(const std::shared_ptr<IChunkServer>& chunkServer,
                     const std::shared_ptr<ChunkSubscriber>& subscriber,
                     const std::shared_ptr<DurationObservable>& amountOfQueuedData,
                     const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                     const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                     const std::shared_ptr<logging::Logger>& logger)
        : chunkServer_(chunkServer),
          subscriber_(subscriber),
          amountOfQueuedDataObservable_(amountOfQueuedData),
          timeProvider_(timeProvider),
          observableFactory_(observableFactory),
          logger_(logger) {}

    ~ChunkFlingingJob() override {
        // The subscriptions end before the state their handlers use.
        pauseSubscription_.reset();
        maximumDurationToReadAheadSubscription_.reset();
        // The slots are swapped into a local array so that the subscriptions end after the mutex
        // is released.
        std::array<ChunkSubscriptionSlot, kChunkFlingerSubscriptionSlots> slots;
        {
            std::lock_guard<std::mutex> lock(chunkSubscriptionMutex_);
            slots.swap(chunkSubscriptions_);
        }
        // Ends the chunk subscriptions now; otherwise the local array would keep them until the
        // destructor body finishes, after the manifest and queue subscriptions are gone.
        slots = {};
        manifestSubscription_.reset();
        amountOfQueuedDataSubscription_.reset();
    }

    void Initialize(const std::shared_ptr<DurationObservable>& maximumDurationToReadAhead,
                    const std::shared_ptr<PauseObservable>& pause) {
        // The job owns these subscriptions, so handlers holding a shared_ptr to it would form a
        // cycle and it would never be destroyed. With a weak_ptr, a late event finds no job and
        // does nothing.
        const std::weak_ptr<ChunkFlingingJob> weak = shared_from_this();
        maximumDurationToReadAheadSubscription_ =
            maximumDurationToReadAhead->Subscribe(observable::Subscriber<std::chrono::microseconds, std::exception>(
                [weak](const std::chrono::microseconds& duration) {
                    if (const auto job = weak.lock()) {
                        job->OnReadAheadChanged(duration);
                    }
                }));
        pauseSubscription_ = pause->Subscribe(observable::Subscriber<bool, MediaStatus>([weak](const bool& paused) {
            if (const auto job = weak.lock()) {
                job->OnPauseChanged(paused);
            }
        }));
    }

    void Start() {
        TAVRIN_LOG(logger_, Info) << *this << ": starting";
        // Comes before the manifest subscription because a manifest may arrive inside Subscribe
        // and start the first request, which already compares the queued amount.
        SubscribeToAmountOfQueuedData();
        const std::weak_ptr<ChunkFlingingJob> weak = shared_from_this();
        auto subscription = chunkServer_->GetManifest()->Subscribe(IChunkServer::ManifestObservable::SubscriberType(
            [weak](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                if (const auto job = weak.lock()) {
                    job->OnManifest(manifest);
                }
            },
            [] {},
            [weak](const MediaStatus& status) {
                if (const auto job = weak.lock()) {
                    job->OnManifestFailure(status);
                }
            }));
        // Locked only after Subscribe has returned: OnManifest may run inside that call and takes
        // the same non-recursive mutex, so holding it earlier would deadlock.
        std::lock_guard<std::mutex> lock(manifestMutex_);
        manifestSubscription_ = std::move(subscription);
    }

    void Print(std::ostream* stream) const override {
        boost::optional<uint64_t> lastIndex;
        {
            // This mutex is not recursive, so Print must not be called while the calling thread
            // holds it. The index is copied out to keep the stream output outside the lock.
            std::lock_guard<std::mutex> lock(lastChunkIndexMutex_);
            lastIndex = lastChunkIndexRetrieved_;
        }
        *stream << "ChunkFlingingJob[this=" << static_cast<const void*>(this)
                << ", keepFlinging=" << (keepFlinging_.load() ? 1 : 0)
                << ", pauseFlinging=" << (pauseFlinging_.load() ? 1 : 0)
                << ", deferredChunkRetrieval=" << (deferredChunkRetrieval_.load() ? 1 : 0)
                << ", lastChunkIndexRetrieved=";
        if (lastIndex) {
            *stream << *lastIndex;
        } else {
            *stream << "N/A";
        }
        *stream << ", totalDurationOfChunksRetrieved=" << totalDurationOfChunksRetrieved_.load().count() << "us"
                << ", amountOfQueuedData=" << amountOfQueuedData_.load().count() << "us"
                << ", maximumDurationToReadAhead=" << maximumDurationToReadAhead_.load().count() << "us]";
    }

private:
    // The index tells which request owns the slot and means something only while subscription is
    // set.
    struct ChunkSubscriptionSlot {
        uint64_t index = 0;
        std::unique_ptr<disposable::IDisposable> subscription;
    };

    void SubscribeToAmountOfQueuedData() {
        const std::weak_ptr<ChunkFlingingJob> weak = shared_from_this();
        auto subscription =
            amountOfQueuedDataObservable_->Subscribe(observable::Subscriber<std::chrono::microseconds, std::exception>(
                [weak](const std::chrono::microseconds& amount) {
                    if (const auto job = weak.lock()) {
                        // The amount is stored first because the resume check reads it back from
                        // the member.
                        job->amountOfQueuedData_ = amount;
                        job->TryResumeFlingingIfCurrentlyDeferred();
                    }
                }));
        amountOfQueuedDataSubscription_ = std::move(subscription);
    }

    void OnReadAheadChanged(std::chrono::microseconds duration) {
        // The limit is only stored here; it takes effect the next time a request, a queue update
        // or a pause change compares it.
        maximumDurationToReadAhead_ = duration;
        TAVRIN_LOG(logger_, Info) << *this << ": maximum duration to read ahead has changed";
    }

    void OnPauseChanged(bool paused) {
        // Repeated values are dropped. Since the flag starts as false, an initial false from the
        // observable changes nothing.
        if (pauseFlinging_.exchange(paused) == paused) {
            return;
        }
        if (paused) {
            TAVRIN_LOG(logger_, Info) << *this << ": pausing";
            DeferCurrentChunkRetrievalIfPlayoutIsFarEnoughBehindOrPauseWasRequested();
        } else {
            TAVRIN_LOG(logger_, Info) << *this << ": resuming";
            TryResumeFlingingIfCurrentlyDeferred();
        }
    }

    // Returns a shared reference, so the caller's manifest stays valid when OnManifest replaces
    // the stored one, and the lock is held just for the copy.
    std::shared_ptr<const ChunkServerManifest> GetCurrentManifest() const {
        std::lock_guard<std::mutex> lock(manifestMutex_);
        return manifest_;
    }

    void OnManifest(const std::shared_ptr<const ChunkServerManifest>& manifest) {
        if (!manifest) {
            TAVRIN_LOG(logger_, Warn) << *this << ": ignoring an empty manifest";
            return;
        }
        TAVRIN_LOG(logger_, Info) << *this << ": received manifest [" << *manifest << "]";
        {
            std::lock_guard<std::mutex> lock(manifestMutex_);
            manifest_ = manifest;
        }
        // The manifest is stored before this flag is set, so whoever sees the flag as true can
        // rely on manifest_ being non-null. Only the first manifest starts retrieval; later ones
        // just replace the range that the running chain of requests reads.
        if (flingingStarted_.exchange(true)) {
            return;
        }
        const auto first = manifest->chunkIndexRange.first;
        TAVRIN_LOG(logger_, Debug) << *this << ": starting over at first chunk index [" << first << "]";
        // Both ends of the range are inclusive: 5 to 9 starts at chunk 5, while a second value
        // below the first means there are no chunks and completes the stream at once.
        if (manifest->chunkIndexRange.second < first) {
            subscriber_->OnCompleted();
        } else {
            GetChunkAndSubscribe(first);
        }
    }

    void OnManifestFailure(const MediaStatus& status) {
        TAVRIN_LOG(logger_, Warn) << *this << ": manifest subscription failed with error [" << status << "]";
        subscriber_->OnError(status);
    }

    // Returns true when the caller must not request a chunk now, and leaves
    // deferredChunkRetrieval_ set as the mark that TryResumeFlingingIfCurrentlyDeferred looks for.
    // Reaching the limit is enough: with a limit of 10 s, 10 s queued defers and 9.9 s does not.
    bool DeferCurrentChunkRetrievalIfPlayoutIsFarEnoughBehindOrPauseWasRequested() {
        if (amountOfQueuedData_.load() >= maximumDurationToReadAhead_.load()) {
            TAVRIN_LOG(logger_, Info) << *this << ": pausing chunk retrievals due to having queued enough payloads";
            deferredChunkRetrieval_ = true;
            return true;
        }
        if (pauseFlinging_.load()) {
            TAVRIN_LOG(logger_, Info) << *this << ": pausing chunk retrievals due to pause requested";
            deferredChunkRetrieval_ = true;
            return true;
        }
        return false;
    }

    void GetChunkAndSubscribe(uint64_t index) {
        if (DeferCurrentChunkRetrievalIfPlayoutIsFarEnoughBehindOrPauseWasRequested()) {
            return;
        }
        const std::weak_ptr<ChunkFlingingJob> weak = shared_from_this();
        const auto chunks = chunkServer_->GetChunk(index, std::function<bool()>());
        // Taken before Subscribe, since the chunk may be delivered inside that call. The measured
        // duration therefore leaves out the time spent in GetChunk itself.
        const auto requestedAt = timeProvider_->GetSteadyClockTimePoint();
        // A chunk server may deliver a chunk more than once; only the first counts.
        const auto delivered = std::make_shared<std::atomic<bool>>(false);
        // The delivered flag is held through a shared_ptr because std::atomic cannot be copied,
        // and copies of this handler must share one flag.
        auto subscription = chunks->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
            [weak, index, requestedAt, delivered](const std::shared_ptr<const IChunk>& chunk) {
                if (delivered->exchange(true)) {
                    return;
                }
                if (const auto job = weak.lock()) {
                    job->OnChunk(chunk, index, requestedAt);
                }
            },
            [] {},
            [weak, index](const MediaStatus& status) {
                if (const auto job = weak.lock()) {
                    job->OnChunkFailure(status, index);
                }
            }));
        StoreChunkSubscription(index, std::move(subscription));
    }

    // A request answered inside Subscribe is stored only after the requests that followed it; it must
    // not end a newer request that holds its slot by then.
    void StoreChunkSubscription(uint64_t index, std::unique_ptr<disposable::IDisposable> subscription) {
        std::unique_ptr<disposable::IDisposable> released;
        {
            std::lock_guard<std::mutex> lock(chunkSubscriptionMutex_);
            auto& slot = chunkSubscriptions_[index % kChunkFlingerSubscriptionSlots];
            // If chunk 3 is answered inside Subscribe, the nested calls may have reached chunk 13
            // before 3 is stored. Slot 3 then belongs to 13, so the subscription for 3 is the one
            // ended. In the usual order, 13 replaces whatever 3 left behind.
            if (slot.subscription && slot.index > index) {
                released = std::move(subscription);
            } else {
                released = std::move(slot.subscription);
                slot.index = index;
                slot.subscription = std::move(subscription);
            }
        }
        // Ended outside the lock: ending may wait for a delivery on another thread that needs the lock.
        released.reset();
    }

    void ReleaseChunkSubscription(uint64_t index) {
        std::unique_ptr<disposable::IDisposable> released;
        {
            std::lock_guard<std::mutex> lock(chunkSubscriptionMutex_);
            auto& slot = chunkSubscriptions_[index % kChunkFlingerSubscriptionSlots];
            // When the answer comes before its subscription is stored, the slot is empty or
            // belongs to another index, for example 13 instead of 3. The index check keeps that
            // other request running.
            if (slot.subscription && slot.index == index) {
                released = std::move(slot.subscription);
            }
        }
        released.reset();
    }

    void OnChunkFailure(const MediaStatus& status, uint64_t index) {
        const auto manifest = GetCurrentManifest();
        // The range may have moved on while the request was under way. If chunk 12 fails with this
        // status and the manifest now covers 20 to 30, the stream completes normally. The same
        // status for chunk 25, or any other status, is passed on as an error.
        if (status == MediaStatus::SettingNotSupported && manifest &&
            (index > manifest->chunkIndexRange.second || index < manifest->chunkIndexRange.first)) {
            TAVRIN_LOG(logger_, Info)
                << *this << ": manifest updated while attempting to retrieve now out of range chunk index [" << index
                << "]";
            subscriber_->OnCompleted();
            return;
        }
        TAVRIN_LOG(logger_, Warn) << *this << ": failed to retrieve chunk with index [" << index << "] due to ["
                                  << status << "]";
        subscriber_->OnError(status);
    }

    void OnChunk(const std::shared_ptr<const IChunk>& chunk, uint64_t index,
                 environment::ITimeProvider::SteadyClockTimePoint requestedAt) {
        ReleaseChunkSubscription(index);
        // A null chunk ends the chain: the subscriber gets an error and no further index is
        // requested.
        if (!chunk) {
            TAVRIN_LOG(logger_, Warn) << *this << ": chunk server delivered no chunk for index [" << index << "]";
            subscriber_->OnError(MediaStatus::Failed);
            return;
        }
        const auto retrievalDuration = std::chrono::duration_cast<std::chrono::microseconds>(
            timeProvider_->GetSteadyClockTimePoint() - requestedAt);
        AddToTotal(chunk->GetDuration());
        // The manifest cannot be null here, because chunks are requested only after OnManifest has
        // stored one.
        const bool isLastChunk = GetCurrentManifest()->chunkIndexRange.second == index;
        TAVRIN_LOG(logger_, Debug) << *this << ": retrieved chunk index [" << index << "] in ["
                                   << retrievalDuration.count() << "us]. Is last chunk [" << (isLastChunk ? 1 : 0)
                                   << "]";
        subscriber_->OnNext(ChunkWithInfo{chunk, retrievalDuration, isLastChunk});
        {
            std::lock_guard<std::mutex> lock(lastChunkIndexMutex_);
            lastChunkIndexRetrieved_ = index;
        }
        // The manifest is read again because a newer one may have arrived since isLastChunk was
        // worked out. A chunk reported as the last can therefore still be followed by another if
        // the range has grown.
        if (GetCurrentManifest()->chunkIndexRange.second < index + 1) {
            subscriber_->OnCompleted();
        } else {
            GetChunkAndSubscribe(index + 1);
        }
    }

    void TryResumeFlingingIfCurrentlyDeferred() {
        // Queue updates and pause changes can come before the first manifest, when there is no
        // range to read yet.
        if (!flingingStarted_.load()) {
            return;
        }
        if (amountOfQueuedData_.load() >= maximumDurationToReadAhead_.load() || pauseFlinging_.load()) {
            return;
        }
        // Tested last, so that a call which fails the checks above leaves the mark in place for a
        // later attempt. The exchange lets only one of several simultaneous callers restart the
        // retrieval.
        if (!deferredChunkRetrieval_.exchange(false)) {
            return;
        }
        const auto manifest = GetCurrentManifest();
        // If the very first request was deferred, no chunk has been retrieved and the start comes
        // from the current manifest, which may be newer than the one that began the job.
        // Otherwise, after chunk 7, the next is 8.
        uint64_t next = manifest->chunkIndexRange.first;
        {
            std::lock_guard<std::mutex> lock(lastChunkIndexMutex_);
            if (lastChunkIndexRetrieved_) {
                next = *lastChunkIndexRetrieved_ + 1;
            }
        }
        TAVRIN_LOG(logger_, Info) << *this
                                  << ": restarting chunk retrievals due to playout catching up or resumption. Next "
                                     "index to retrieve is ["
                                  << next << "]";
        if (manifest->chunkIndexRange.second < next) {
            subscriber_->OnCompleted();
        } else {
            GetChunkAndSubscribe(next);
        }
    }

    void AddToTotal(std::chrono::microseconds duration) {
        auto current = totalDurationOfChunksRetrieved_.load();
        // An atomic duration has no fetch_add, hence the loop. A failed exchange reloads current,
        // so the sum is recomputed from the latest total and no addition is lost.
        while (!totalDurationOfChunksRetrieved_.compare_exchange_weak(current, current + duration)) {
        }
    }

    const std::shared_ptr<IChunkServer> chunkServer_;
    const std::shared_ptr<ChunkSubscriber> subscriber_;
    const std::shared_ptr<DurationObservable> amountOfQueuedDataObservable_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // Guards manifest_ and the assignment of manifestSubscription_ in Start.
    mutable std::mutex manifestMutex_;
    std::shared_ptr<const ChunkServerManifest> manifest_;
    // Goes from false to true once and is never reset.
    std::atomic<bool> flingingStarted_{false};
    std::atomic<bool> keepFlinging_{true};
    std::atomic<bool> pauseFlinging_{false};
    std::atomic<bool> deferredChunkRetrieval_{false};
    mutable std::mutex lastChunkIndexMutex_;
    // Empty until the first chunk arrives, which keeps "nothing retrieved" distinct from chunk
    // index 0.
    boost::optional<uint64_t> lastChunkIndexRetrieved_;
    std::atomic<std::chrono::microseconds> totalDurationOfChunksRetrieved_{std::chrono::microseconds(0)};
    std::atomic<std::chrono::microseconds> amountOfQueuedData_{std::chrono::microseconds(0)};
    std::atomic<std::chrono::microseconds> maximumDurationToReadAhead_{kChunkFlingerDefaultReadAhead};

    std::unique_ptr<disposable::IDisposable> amountOfQueuedDataSubscription_;
    std::unique_ptr<disposable::IDisposable> manifestSubscription_;
    std::mutex chunkSubscriptionMutex_;
    std::array<ChunkSubscriptionSlot, kChunkFlingerSubscriptionSlots> chunkSubscriptions_;
    std::unique_ptr<disposable::IDisposable> maximumDurationToReadAheadSubscription_;
    std::unique_ptr<disposable::IDisposable> pauseSubscription_;
};

// Only stores its collaborators; subscriptions and requests begin when someone subscribes to the
// result of GetChunks.
ChunkFlinger::ChunkFlinger(const std::shared_ptr<IChunkServer>& chunkServer,
                           const std::shared_ptr<DurationObservable>& maximumDurationToReadAhead,
                           const std::shared_ptr<PauseObservable>& pause,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                           const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                           const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<logging::Logger>& logger)
    : chunkServer_(chunkServer),
      maximumDurationToReadAhead_(maximumDurationToReadAhead),
      pause_(pause),
      disposableFactory_(disposableFactory),
      observableFactory_(observableFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

// Each subscriber gets a separate job, with its own position, deferral state and chunk requests.
// The observable holds the flinger weakly, so subscribing after the flinger is destroyed yields a
// null disposable and no events.
std::shared_ptr<ChunkFlinger::ChunkObservable> ChunkFlinger::GetChunks(
    const std::shared_ptr<DurationObservable>& amountOfQueuedData) const {
    const std::weak_ptr<const ChunkFlinger> weak = shared_from_this();
    return observableFactory_->CreateObservable<ChunkWithInfo, MediaStatus>(
        [weak, amountOfQueuedData](const std::shared_ptr<ChunkFlingingJob::ChunkSubscriber>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto flinger = weak.lock();
            if (!flinger) {
                return std::make_unique<disposable::NullDisposable>();
            }
            const auto job = std::make_shared<ChunkFlingingJob>(flinger->chunkServer_, subscriber, amountOfQueuedData,
                                                                flinger->timeProvider_, flinger->observableFactory_,
                                                                flinger->logger_);
            job->Initialize(flinger->maximumDurationToReadAhead_, flinger->pause_);
            job->Start();
            // The job's own handlers refer to it weakly, so it is this returned wrapper that keeps
            // it alive after the function ends. Releasing the job runs its destructor, which ends
            // all its subscriptions.
            return std::make_unique<disposable::DisposableWrapper<>>(job);
        });
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
