#include "Media/DVR/ChunkQueue.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Media/DVR/ChunkUtilities.h"

#include <utility>

namespace tavrin {
namespace media {
namespace dvr {

ChunkQueue::QueueEntry::QueueEntry(const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                   const ChunkWithSectionInfo& chunkWithSectionInfo)
    : chunkWithSectionInfo_(chunkWithSectionInfo),
      isRemovedSubject_(observableFactory->CreateBehaviorSubject<bool, MediaStatus>(false)) {}

std::shared_ptr<observable::IObservable<bool, MediaStatus>> ChunkQueue::QueueEntry::GetIsRemovedObservable() const {
    return isRemovedSubject_;
}

void ChunkQueue::QueueEntry::PublishRemoval() {
    if (!removalNotified_.exchange(true)) {
        isRemovedSubject_->OnNext(true);
    }
}

ChunkQueue::ChunkQueue(const std::shared_ptr<const observable::ObservableFactory>& observableFactory)
    : observableFactory_(observableFactory),
      amountSubject_(observableFactory->CreateBehaviorSubject<std::chrono::microseconds, MediaStatus>(
          std::chrono::microseconds(0))) {}

std::chrono::microseconds ChunkQueue::AddToAmount(std::chrono::microseconds delta) {
    return std::chrono::microseconds(amountOfQueuedData_.fetch_add(delta.count()) + delta.count());
}

void ChunkQueue::AddChunk(const ChunkWithSectionInfo& chunkWithSectionInfo) {
    TAVRIN_CHECK(chunkWithSectionInfo.chunkWithInfo.chunk, "Programming error: queued chunk is null");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::make_shared<QueueEntry>(observableFactory_, chunkWithSectionInfo));
    }
    amountSubject_->OnNext(AddToAmount(chunkWithSectionInfo.chunkWithInfo.chunk->GetDuration()));
}

boost::optional<ChunkWithSectionInfo> ChunkQueue::TryPopOldestChunk() {
    std::shared_ptr<QueueEntry> entry;
    // A copy, not a move: holders of the entry may still read it on other threads.
    ChunkWithSectionInfo popped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (entries_.empty()) {
            return boost::none;
        }
        entry = std::move(entries_.front());
        entries_.pop_front();
        entry->removed_.store(true, std::memory_order_release);
        popped = entry->chunkWithSectionInfo_;
    }
    entry->PublishRemoval();
    amountSubject_->OnNext(AddToAmount(-popped.chunkWithInfo.chunk->GetDuration()));
    return popped;
}

bool ChunkQueue::RemoveOutOfSegmentWindowChunks(const boost::posix_time::ptime& segmentStart,
                                                const boost::optional<std::chrono::microseconds>& segmentDuration,
                                                std::chrono::microseconds* removedDuration) {
    std::chrono::microseconds removed(0);
    std::vector<std::shared_ptr<QueueEntry>> removedEntries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!entries_.empty()) {
            const auto& newest = entries_.back();
            const auto& chunk = newest->chunkWithSectionInfo_.chunkWithInfo.chunk;
            if (ChunkUtilities::DoesChunkFallWithinSegment(chunk, segmentStart, segmentDuration)) {
                break;
            }
            removed += chunk->GetDuration();
            newest->removed_.store(true, std::memory_order_release);
            removedEntries.push_back(newest);
            entries_.pop_back();
        }
    }
    if (removedDuration) {
        *removedDuration = removed;
    }
    if (removed.count() == 0) {
        return false;
    }
    for (auto it = removedEntries.rbegin(); it != removedEntries.rend(); ++it) {
        (*it)->PublishRemoval();
    }
    amountSubject_->OnNext(AddToAmount(-removed));
    return true;
}

void ChunkQueue::Clear() {
    std::list<std::shared_ptr<QueueEntry>> removedEntries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : entries_) {
            entry->removed_.store(true, std::memory_order_release);
        }
        removedEntries.swap(entries_);
    }
    for (const auto& entry : removedEntries) {
        entry->PublishRemoval();
    }
    amountOfQueuedData_.store(0);
    amountSubject_->OnNext(std::chrono::microseconds(amountOfQueuedData_.load()));
}

std::vector<std::shared_ptr<const ChunkQueue::QueueEntry>> ChunkQueue::GetEntriesMatchingPredicate(
    const std::function<bool(const ChunkWithSectionInfo&, const std::chrono::microseconds&)>& predicate) const {
    std::vector<std::shared_ptr<const QueueEntry>> matching;
    std::lock_guard<std::mutex> lock(mutex_);
    matching.reserve(entries_.size());
    std::chrono::microseconds ahead(0);
    for (const auto& entry : entries_) {
        if (predicate(entry->chunkWithSectionInfo_, ahead)) {
            matching.push_back(entry);
        }
        ahead += entry->chunkWithSectionInfo_.chunkWithInfo.chunk->GetDuration();
    }
    return matching;
}

void ChunkQueue::Replace(const std::shared_ptr<const QueueEntry>& entry,
                         const std::shared_ptr<const IChunk>& updatedChunk) {
    TAVRIN_CHECK(updatedChunk, "Programming error: updated chunk is null");
    TAVRIN_CHECK(entry, "Programming error: queue entry is null");
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry->IsRemoved()) {
        return;
    }
    // Only the queue hands out entries, and it changes them only under its lock.
    auto& info = const_cast<QueueEntry&>(*entry).chunkWithSectionInfo_;
    const auto& existing = info.chunkWithInfo.chunk;
    TAVRIN_CHECK(existing, "Programming error: existing chunk is null");
    const auto& existingManifest = existing->GetManifest();
    TAVRIN_CHECK(existingManifest, "Programming error: existing chunk manifest is null");
    const auto& updatedManifest = updatedChunk->GetManifest();
    TAVRIN_CHECK(updatedManifest, "Programming error: updated chunk manifest is null");
    const auto manifest = std::make_shared<const ChunkServerManifest>(
        existingManifest->mediaTypes, existingManifest->chunkIndexRange, existingManifest->chunkDurations,
        existingManifest->startUniversalTime, updatedManifest->averageBandwidth, updatedManifest->frameRate,
        updatedManifest->resolution);
    info.chunkWithInfo.chunk = updatedChunk->UpdateManifest(manifest);
}

std::shared_ptr<ChunkQueue::DurationObservable> ChunkQueue::GetAmountOfQueuedDataObservable() const {
    return amountSubject_;
}

std::chrono::microseconds ChunkQueue::GetAmountOfQueuedData() const {
    return std::chrono::microseconds(amountOfQueuedData_.load());
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
