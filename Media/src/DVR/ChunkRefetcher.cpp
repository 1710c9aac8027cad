#include "Media/DVR/ChunkRefetcher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"

#include <utility>

namespace tavrin {
namespace media {
namespace dvr {

namespace {

template <typename T>
struct RefetcherOptionalText {
    const boost::optional<T>& value;
};

template <typename T>
std::ostream& operator<<(std::ostream& stream, const RefetcherOptionalText<T>& text) {
    if (text.value) {
        return stream << *text.value;
    }
    return stream << "N/A";
}

template <typename T>
RefetcherOptionalText<T> RefetcherText(const boost::optional<T>& value) {
    return RefetcherOptionalText<T>{value};
}

}  // namespace

std::shared_ptr<ChunkRefetcher> ChunkRefetcher::CreateChunkRefetcher(
    const std::shared_ptr<ChunkQueue>& chunkQueue,
    const std::shared_ptr<ChunkServerObservable>& selectedChunkServerObservable,
    const std::chrono::microseconds& minimumChunkQueueSizeToTriggerRefetching,
    const std::chrono::microseconds& minimumChunkQueueSizeToContinueRefetching, ShouldRefetchChunk&& shouldRefetchChunk,
    SelectChunkToRefetchNext&& selectChunkToRefetchNext, const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    const auto refetcher = std::make_shared<ChunkRefetcher>(
        chunkQueue, minimumChunkQueueSizeToTriggerRefetching, minimumChunkQueueSizeToContinueRefetching,
        std::move(shouldRefetchChunk), std::move(selectChunkToRefetchNext), dispatcher, observableFactory, logger);
    refetcher->Initialize(selectedChunkServerObservable);
    return refetcher;
}

ChunkRefetcher::ChunkRefetcher(const std::shared_ptr<ChunkQueue>& chunkQueue,
                               const std::chrono::microseconds& minimumChunkQueueSizeToTriggerRefetching,
                               const std::chrono::microseconds& minimumChunkQueueSizeToContinueRefetching,
                               ShouldRefetchChunk&& shouldRefetchChunk,
                               SelectChunkToRefetchNext&& selectChunkToRefetchNext,
                               const std::shared_ptr<threading::IDispatcher>& dispatcher,
                               const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                               const std::shared_ptr<logging::Logger>& logger)
    : chunkQueue_(chunkQueue),
      triggerThreshold_(minimumChunkQueueSizeToTriggerRefetching),
      continueThreshold_(minimumChunkQueueSizeToContinueRefetching),
      shouldRefetchChunk_(std::move(shouldRefetchChunk)),
      selectChunkToRefetchNext_(std::move(selectChunkToRefetchNext)),
      dispatcher_(dispatcher),
      observableFactory_(observableFactory),
      logger_(logger),
      refetchingAllowedSubject_(observableFactory->CreateBehaviorSubject<bool, MediaStatus>(false)),
      refetchingActiveSubject_(observableFactory->CreateBehaviorSubject<bool, MediaStatus>(false)) {
    TAVRIN_LOG(logger_, Info) << *this << ": constructed";
}

ChunkRefetcher::~ChunkRefetcher() {
    currentRefetchJob_.reset();
    refetchSubscription_.reset();
    refetchJobStartSubscription_.reset();
    amountOfQueuedDataSubscription_.reset();
    chunkServerSubscription_.reset();
}

void ChunkRefetcher::Initialize(const std::shared_ptr<ChunkServerObservable>& selectedChunkServerObservable) {
    const std::weak_ptr<ChunkRefetcher> weak = shared_from_this();
    chunkServerSubscription_ = selectedChunkServerObservable->Subscribe(
        ChunkServerObservable::SubscriberType([weak](const std::shared_ptr<IChunkServer>& server) {
            if (const auto refetcher = weak.lock()) {
                refetcher->StartNewRefetchJob(server);
            }
        }));
    amountOfQueuedDataSubscription_ = chunkQueue_->GetAmountOfQueuedDataObservable()->Subscribe(
        ChunkQueue::DurationObservable::SubscriberType([weak](const std::chrono::microseconds& amount) {
            if (const auto refetcher = weak.lock()) {
                refetcher->SuspendOrResumeRefetchJobInProgressIfNecessary(amount);
            }
        }));
}

void ChunkRefetcher::StartNewRefetchJob(const std::shared_ptr<IChunkServer>& chunkServer) {
    auto self = shared_from_this();
    dispatcher_->Dispatch(
        [self, chunkServer] {
            TAVRIN_LOG(self->logger_, Info) << *self
                                            << ": chunk server selection has changed. Refetching job currently in "
                                               "progress ["
                                            << (self->currentRefetchJob_ ? 1 : 0) << "]";
            if (self->currentRefetchJob_) {
                self->currentRefetchJob_.reset();
                self->hasJob_ = false;
                self->refetchSubscription_.reset();
                self->EnsureExpectedRefetchingActiveStatusIsReported(false);
            }
            self->refetchJobStartSubscription_.reset();
            if (!chunkServer) {
                return;
            }
            const std::weak_ptr<ChunkRefetcher> weak = self;
            const auto factory = self->observableFactory_;
            using Manifest = std::shared_ptr<const ChunkServerManifest>;
            const auto start =
                chunkServer->GetManifest()
                    ->Take(1)
                    ->FlatMapLatest<Manifest>(
                        [weak, factory](const Manifest& manifest) -> std::shared_ptr<IChunkServer::ManifestObservable> {
                            const auto refetcher = weak.lock();
                            if (!refetcher || !manifest) {
                                return observable::ObservableOperators::Empty<Manifest, MediaStatus>(*factory);
                            }
                            TAVRIN_LOG(refetcher->logger_, Info)
                                << *refetcher
                                << ": obtained manifest of newly selected chunk server with an everage bandwidth of ["
                                << RefetcherText(manifest->averageBandwidth) << "], resolution ["
                                << RefetcherText(manifest->resolution) << "], and framerate ["
                                << RefetcherText(manifest->frameRate)
                                << "]. Waiting until refetching is allowed. Chunk queue has size ["
                                << refetcher->chunkQueue_->GetAmountOfQueuedData().count() << "us]";
                            return refetcher->refetchingAllowedSubject_
                                ->Filter([](const bool& allowed) { return allowed; })
                                ->Take(1)
                                ->Map<Manifest>([manifest](const bool&) { return manifest; });
                        })
                    ->ObserveOn(self->dispatcher_)
                    ->SubscribeOn(self->dispatcher_);
            self->refetchJobStartSubscription_ = start->Subscribe(
                IChunkServer::ManifestObservable::SubscriberType([weak, chunkServer](const Manifest& m) {
                    if (const auto refetcher = weak.lock()) {
                        refetcher->OnJobStart(chunkServer, m);
                    }
                }));
        },
        "void tavrin::media::dvr::ChunkRefetcher::StartNewRefetchJob(const std::shared_ptr<IChunkServer> &)");
}

void ChunkRefetcher::OnJobStart(const std::shared_ptr<IChunkServer>& chunkServer,
                                const std::shared_ptr<const ChunkServerManifest>& manifest) {
    currentRefetchJob_ = RefetchJob{chunkServer, manifest, {}, std::make_shared<std::atomic<bool>>(true)};
    hasJob_ = true;
    TAVRIN_LOG(logger_, Info) << *this << ": refetching job started. Manifest has an everage bandwidth of ["
                              << RefetcherText(manifest->averageBandwidth) << "], resolution ["
                              << RefetcherText(manifest->resolution) << "], and framerate ["
                              << RefetcherText(manifest->frameRate) << "]";
    LookForChunksToRefetch();
}

void ChunkRefetcher::SuspendOrResumeRefetchJobInProgressIfNecessary(const std::chrono::microseconds& amount) {
    auto self = shared_from_this();
    dispatcher_->Dispatch(
        [self, amount] {
            if (!self->refetchingAllowed_.load() && amount >= self->triggerThreshold_) {
                self->refetchingAllowed_ = true;
                self->refetchingAllowedSubject_->OnNext(true);
                if (self->currentRefetchJob_ && !self->currentRefetchJob_->isActive->load()) {
                    TAVRIN_LOG(self->logger_, Info)
                        << *self << ": chunk queue size [" << amount.count() << "us] has increased above threshold of ["
                        << self->triggerThreshold_.count() << "us] will resume inactive refetching job";
                    *self->currentRefetchJob_->isActive = true;
                    self->LookForChunksToRefetch();
                }
            } else if (self->refetchingAllowed_.load() && amount < self->continueThreshold_) {
                self->refetchingAllowed_ = false;
                self->refetchingAllowedSubject_->OnNext(false);
                if (self->currentRefetchJob_ && self->currentRefetchJob_->isActive->load()) {
                    TAVRIN_LOG(self->logger_, Info)
                        << *self << ": chunk queue size [" << amount.count() << "us] has dropped below threshold of ["
                        << self->continueThreshold_.count() << "us] will suspend active refetching job";
                    *self->currentRefetchJob_->isActive = false;
                    self->EnsureExpectedRefetchingActiveStatusIsReported(false);
                }
            }
        },
        "void tavrin::media::dvr::ChunkRefetcher::SuspendOrResumeRefetchJobInProgressIfNecessary(const "
        "pipeline::MediaDurationType &)");
}

void ChunkRefetcher::LookForChunksToRefetch() {
    if (!currentRefetchJob_ || !currentRefetchJob_->isActive->load()) {
        EnsureExpectedRefetchingActiveStatusIsReported(false);
        return;
    }
    const auto& job = *currentRefetchJob_;
    std::vector<ChunkWithOffsetFromQueueHead> candidates;
    const auto matching = chunkQueue_->GetEntriesMatchingPredicate(
        [this, &job, &candidates](const ChunkWithSectionInfo& info, const std::chrono::microseconds& ahead) {
            const auto& chunk = info.chunkWithInfo.chunk;
            if (!chunk || job.failedChunkIndices.count(chunk->GetIndex()) > 0) {
                return false;
            }
            if (!shouldRefetchChunk_(job.manifest, chunk, ahead)) {
                return false;
            }
            candidates.push_back(ChunkWithOffsetFromQueueHead{chunk, ahead});
            return true;
        });
    if (matching.empty()) {
        RefetchingJobCompleted("no chunk queue entries matching predicate found");
        return;
    }
    const auto position = selectChunkToRefetchNext_(candidates);
    // A position outside the candidates counts as none.
    if (!position || *position >= matching.size()) {
        RefetchingJobCompleted("no chunk selected to refetch next");
        return;
    }
    TAVRIN_LOG(logger_, Debug) << *this << ": identified [" << matching.size()
                               << "] chunks that require refetching, will start with chunk index [" << *position << "]";
    EnsureExpectedRefetchingActiveStatusIsReported(true);
    Refetch(matching[*position], candidates[*position].offsetFromQueueHead);
}

void ChunkRefetcher::Refetch(const std::shared_ptr<const ChunkQueue::QueueEntry>& entry,
                             const std::chrono::microseconds& ahead) {
    auto self = shared_from_this();
    dispatcher_->Dispatch(
        [self, entry, ahead] {
            if (!self->currentRefetchJob_) {
                return;
            }
            const auto index = entry->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetIndex();
            const auto requestId = ++self->refetchRequestId_;
            self->refetchAnswered_ = false;
            const std::weak_ptr<ChunkRefetcher> weak = self;
            const auto chunks = self->currentRefetchJob_->chunkServer->GetChunk(index, std::function<bool()>())
                                    ->ObserveOn(self->dispatcher_)
                                    ->SubscribeOn(self->dispatcher_);
            self->refetchSubscription_.reset();
            auto subscription = chunks->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
                [weak, requestId, entry, ahead](const std::shared_ptr<const IChunk>& chunk) {
                    if (const auto refetcher = weak.lock()) {
                        refetcher->OnRefetched(requestId, entry, ahead, chunk);
                    }
                },
                [weak, requestId, index] {
                    if (const auto refetcher = weak.lock()) {
                        refetcher->OnRefetchCompleted(requestId, index);
                    }
                },
                [weak, requestId, index](const MediaStatus& status) {
                    if (const auto refetcher = weak.lock()) {
                        refetcher->OnRefetchFailed(requestId, index, status);
                    }
                }));
            // An answer inside Subscribe may already have started the next request.
            if (requestId == self->refetchRequestId_) {
                self->refetchSubscription_ = std::move(subscription);
            }
        },
        "void tavrin::media::dvr::ChunkRefetcher::Refetch(const std::shared_ptr<const ChunkQueue::QueueEntry> &)");
}

void ChunkRefetcher::OnRefetched(uint64_t requestId, const std::shared_ptr<const ChunkQueue::QueueEntry>& entry,
                                 const std::chrono::microseconds& ahead, const std::shared_ptr<const IChunk>& chunk) {
    if (!currentRefetchJob_ || requestId != refetchRequestId_) {
        return;
    }
    if (!chunk) {
        OnRefetchFailed(requestId, entry->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetIndex(),
                        MediaStatus::Failed);
        return;
    }
    refetchAnswered_ = true;
    chunkQueue_->Replace(entry, chunk);
    TAVRIN_LOG(logger_, Debug) << *this << ": successfully refetched and replaced chunk with index ["
                               << chunk->GetIndex() << "]";
    // A server whose retries fell back to another rendition can deliver a chunk that still asks to be
    // refetched: choosing it again would fetch the same chunk for ever and starve the entries behind it.
    const auto& replaced = entry->GetChunkWithSectionInfo().chunkWithInfo.chunk;
    if (replaced && shouldRefetchChunk_(currentRefetchJob_->manifest, replaced, ahead)) {
        currentRefetchJob_->failedChunkIndices.insert(replaced->GetIndex());
    }
    LookForChunksToRefetch();
}

void ChunkRefetcher::OnRefetchFailed(uint64_t requestId, uint64_t index, MediaStatus status) {
    if (!currentRefetchJob_ || requestId != refetchRequestId_) {
        return;
    }
    refetchAnswered_ = true;
    TAVRIN_LOG(logger_, Warn) << *this << ": failed to refetch chunk with index [" << index << "] due to [" << status
                              << "]";
    currentRefetchJob_->failedChunkIndices.insert(index);
    LookForChunksToRefetch();
}

// A request that ends without a chunk would leave the job active with nothing in flight: it counts
// as failed for that index instead.
void ChunkRefetcher::OnRefetchCompleted(uint64_t requestId, uint64_t index) {
    if (!currentRefetchJob_ || requestId != refetchRequestId_ || refetchAnswered_) {
        return;
    }
    OnRefetchFailed(requestId, index, MediaStatus::Failed);
}

void ChunkRefetcher::EnsureExpectedRefetchingActiveStatusIsReported(bool active) {
    if (refetchingIsActive_.exchange(active) == active) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": refetching active state has changed";
    refetchingActiveSubject_->OnNext(active);
}

void ChunkRefetcher::RefetchingJobCompleted(const char* reason) {
    if (!currentRefetchJob_) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": refetching job has completed because [" << reason << "]";
    currentRefetchJob_.reset();
    hasJob_ = false;
    EnsureExpectedRefetchingActiveStatusIsReported(false);
}

std::shared_ptr<ChunkRefetcher::StateObservable> ChunkRefetcher::GetRefetchingAllowedObservable() const {
    return refetchingAllowedSubject_;
}

std::shared_ptr<ChunkRefetcher::StateObservable> ChunkRefetcher::GetRefetchingActiveObservable() const {
    return refetchingActiveSubject_;
}

void ChunkRefetcher::Print(std::ostream* stream) const {
    *stream << "ChunkRefetcher[this=" << static_cast<const void*>(this)
            << ", refetchingAllowed=" << (refetchingAllowed_.load() ? 1 : 0)
            << ", refetchingIsActive=" << (refetchingIsActive_.load() ? 1 : 0)
            << ", currentRefetchJob=" << (hasJob_.load() ? 1 : 0) << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
