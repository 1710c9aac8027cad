#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/DVR/ChunkWithSectionInfo.h"
#include "Media/MediaStatus.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {

// The chunks a DVR segment retrieved and has not played yet, oldest first, with the amount of queued
// media as an observable. Usable from any thread; emissions leave after the lock is released.
class ChunkQueue final {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, MediaStatus>;

    // One queued chunk; it outlives its stay in the queue for whoever holds it, and reports leaving once.
    class QueueEntry final {
    public:
        QueueEntry(const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   const ChunkWithSectionInfo& chunkWithSectionInfo);

        const ChunkWithSectionInfo& GetChunkWithSectionInfo() const { return chunkWithSectionInfo_; }
        // false until the entry leaves the queue, then true.
        std::shared_ptr<observable::IObservable<bool, MediaStatus>> GetIsRemovedObservable() const;
        bool IsRemoved() const { return removed_.load(std::memory_order_acquire); }

    private:
        friend class ChunkQueue;
        void PublishRemoval();

        ChunkWithSectionInfo chunkWithSectionInfo_;
        const std::shared_ptr<observable::ISubject<bool, MediaStatus>> isRemovedSubject_;
        std::atomic<bool> removed_{false};
        std::atomic<bool> removalNotified_{false};
    };

    explicit ChunkQueue(const std::shared_ptr<const observable::ObservableFactory>& observableFactory);

    void AddChunk(const ChunkWithSectionInfo& chunkWithSectionInfo);
    boost::optional<ChunkWithSectionInfo> TryPopOldestChunk();
    // Drops the run of chunks at the newest end that lie outside the window; true when it dropped media.
    bool RemoveOutOfSegmentWindowChunks(const boost::posix_time::ptime& segmentStart,
                                        const boost::optional<std::chrono::microseconds>& segmentDuration,
                                        std::chrono::microseconds* removedDuration);
    void Clear();
    // The entries, in queue order, for which the predicate holds; it learns the media queued ahead of
    // each entry. Runs under the queue's lock: the predicate must not call back into the queue.
    std::vector<std::shared_ptr<const QueueEntry>> GetEntriesMatchingPredicate(
        const std::function<bool(const ChunkWithSectionInfo&, const std::chrono::microseconds&)>& predicate) const;
    // Puts the updated chunk in the entry's place, on the replaced chunk's timeline; nothing once the entry
    // has left the queue.
    void Replace(const std::shared_ptr<const QueueEntry>& entry, const std::shared_ptr<const IChunk>& updatedChunk);

    std::shared_ptr<DurationObservable> GetAmountOfQueuedDataObservable() const;
    std::chrono::microseconds GetAmountOfQueuedData() const;

private:
    std::chrono::microseconds AddToAmount(std::chrono::microseconds delta);

    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<observable::ISubject<std::chrono::microseconds, MediaStatus>> amountSubject_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<QueueEntry>> entries_;
    std::atomic<int64_t> amountOfQueuedData_{0};
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
