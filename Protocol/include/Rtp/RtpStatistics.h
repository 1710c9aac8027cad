#pragma once

#include "Common/Memory/RecyclingBlockPool.h"
#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <memory>
#include <mutex>
#include <utility>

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

    // Publishes a copy of the record. The copies and the pairs take pooled blocks that come back
    // when their last reader lets go, on whichever thread, so a stream counted packet after packet
    // allocates nothing once it runs.
    void SetStatisticsRecord(const RtpStatisticsRecord& record);
    // Publishes the record; the former current one becomes the previous one.
    void SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record);
    // Publishes a copy of the record `next` makes of the current one (null while no packet has been
    // counted), read and replaced under one hold of the lock: the packet counting's step per packet.
    template <typename Next>
    void UpdateStatisticsRecord(const Next& next);

    // A copy of the current record; false while no packet has been counted.
    bool TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const;
    // The current record itself, shared; false, untouched, while no packet has been counted.
    bool TryGetCurrentRecord(std::shared_ptr<const RtpStatisticsRecord>* record) const;
    // The published pair; null while no packet has been counted.
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> GetPreviousAndCurrent() const;

private:
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> CreatePair() const;
    std::shared_ptr<const RtpStatisticsRecord> CreateRecord(const RtpStatisticsRecord& record) const;

    const std::shared_ptr<memory::RecyclingBlockPool> blocks_;
    // Held for one pointer copy or swap.
    mutable std::mutex mutex_;
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> records_;
};

template <typename Next>
void RtpStatistics::UpdateStatisticsRecord(const Next& next) {
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> pair = CreatePair();
    // Declared before the lock, so the replaced pair goes outside it.
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> old;
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_) {
        pair->Previous = records_->Current;
    }
    pair->Current = CreateRecord(next(pair->Previous.get()));
    old = std::exchange(records_, std::move(pair));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
