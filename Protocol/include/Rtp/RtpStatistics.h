#pragma once

#include "Common/Memory/RecyclingBlockPool.h"
#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace tavrin {
namespace protocol {
namespace rtp {

// The current counts of one RTP stream, written by the packet counting and read by the RTCP reports
// from other threads.
class RtpStatistics {
public:
    // The latest record and the one it replaced (empty after the first); both immutable.
    struct PreviousAndCurrentRtpStatisticsRecord {
        std::shared_ptr<const RtpStatisticsRecord> Previous;
        std::shared_ptr<const RtpStatisticsRecord> Current;
    };

    RtpStatistics();

    // Publishes a copy of the record.
    void SetStatisticsRecord(const RtpStatisticsRecord& record);
    // Publishes the record; the former current one becomes the previous one.
    void SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record);
    // Publishes the record `next` makes of the current one (null while no packet has been counted),
    // read and replaced under one hold of the lock: the packet counting's step per packet. The step
    // only writes the two records held by value; a reader makes the shared pair of what it finds, so
    // counting allocates and shares nothing.
    template <typename Next>
    void UpdateStatisticsRecord(const Next& next);

    // A copy of the current record; false while no packet has been counted.
    bool TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const;
    // The current record itself, shared; false, untouched, while no packet has been counted.
    bool TryGetCurrentRecord(std::shared_ptr<const RtpStatisticsRecord>* record) const;
    // The published pair; null while no packet has been counted. Readers between two publications
    // share one pair; its copies and records take pooled blocks that come back when their last
    // reader lets go, on whichever thread.
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> GetPreviousAndCurrent() const;

private:
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> CreatePair() const;
    std::shared_ptr<const RtpStatisticsRecord> CreateRecord(const RtpStatisticsRecord& record) const;
    // The pair of the latest publication, made when none is yet; with the lock held.
    const std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord>& PublishedLocked() const;

    const RtpStatisticsRecord& CurrentLocked() const { return records_[current_]; }
    const RtpStatisticsRecord& PreviousLocked() const { return records_[current_ ^ 1]; }
    // The slot of the previous record, which the next one takes.
    RtpStatisticsRecord* NextSlotLocked() { return &records_[current_ ^ 1]; }
    // Publishes the record written to the next slot.
    void AdvanceLocked() {
        current_ ^= 1;
        ++publications_;
    }

    const std::shared_ptr<memory::RecyclingBlockPool> blocks_;
    mutable std::mutex mutex_;
    // The latest record at `current_` and the one it replaced in the other slot; each valid once as
    // many publications were made.
    RtpStatisticsRecord records_[2]{};
    size_t current_ = 0;
    uint64_t publications_ = 0;
    // The pair readers share, made of the records of publication `pairPublication_`.
    mutable std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> pair_;
    mutable uint64_t pairPublication_ = 0;
};

template <typename Next>
void RtpStatistics::UpdateStatisticsRecord(const Next& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RtpStatisticsRecord* current = publications_ != 0 ? &CurrentLocked() : nullptr;
    // The record `next` returns is made in the slot of the one it replaces, with no copy; the old one
    // needs no destruction.
    static_assert(std::is_trivially_destructible<RtpStatisticsRecord>::value, "a record is overwritten in place");
    ::new (NextSlotLocked()) RtpStatisticsRecord(next(current));
    AdvanceLocked();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
