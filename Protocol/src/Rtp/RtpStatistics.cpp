#include "Protocol/Rtp/RtpStatistics.h"

#include <atomic>

namespace tavrin {
namespace protocol {
namespace rtp {

void RtpStatistics::SetStatisticsRecord(const RtpStatisticsRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<RtpStatisticsRecord> copy = std::move(spareRecord_);
    if (copy) {
        *copy = record;
    } else {
        copy = std::make_shared<RtpStatisticsRecord>(record);
    }
    Publish(std::move(copy), true);
}

void RtpStatistics::SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    Publish(record, false);
}

void RtpStatistics::Publish(std::shared_ptr<const RtpStatisticsRecord> record, bool owned) {
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> next = std::move(sparePair_);
    if (!next) {
        next = std::make_shared<PreviousAndCurrentRtpStatisticsRecord>();
    }
    std::shared_ptr<PreviousAndCurrentRtpStatisticsRecord> old = std::move(records_);
    next->Previous = old ? old->Current : nullptr;
    next->Current = std::move(record);
    records_ = std::move(next);
    const bool leavingOwned = previousOwned_;
    previousOwned_ = currentOwned_;
    currentOwned_ = owned;
    // Unpublished, the old pair can gain no reader; held by none, it and the record that leaves with
    // it are free for the next publication. The fence pairs with the release of the last reader's
    // reference, so its reads are done before the storage is written again.
    if (old == nullptr || old.use_count() != 1) {
        return;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    std::shared_ptr<const RtpStatisticsRecord> leaving = std::move(old->Previous);
    old->Current.reset();
    sparePair_ = std::move(old);
    if (leavingOwned && leaving != nullptr && leaving.use_count() == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        spareRecord_ = std::const_pointer_cast<RtpStatisticsRecord>(std::move(leaving));
    }
}

bool RtpStatistics::TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const {
    std::shared_ptr<const RtpStatisticsRecord> current;
    if (!TryGetCurrentRecord(&current)) {
        return false;
    }
    *record = std::make_shared<RtpStatisticsRecord>(*current);
    return true;
}

bool RtpStatistics::TryGetCurrentRecord(std::shared_ptr<const RtpStatisticsRecord>* record) const {
    const auto records = GetPreviousAndCurrent();
    if (!records) {
        return false;
    }
    *record = records->Current;
    return true;
}

std::shared_ptr<const RtpStatistics::PreviousAndCurrentRtpStatisticsRecord> RtpStatistics::GetPreviousAndCurrent()
    const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
