#include "Protocol/Rtp/RtpStatistics.h"

#include "Common/Memory/RecyclingAllocator.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// A block holds a record or a pair with its reference counts and allocator; a few blocks are kept
// for the next publications (each lets a pair and a record go once no reader holds them).
constexpr size_t kBlockSize = sizeof(RtpStatisticsRecord) + 64;
constexpr size_t kKeptBlocks = 8;

}  // namespace

RtpStatistics::RtpStatistics() : blocks_(std::make_shared<memory::RecyclingBlockPool>(kBlockSize, kKeptBlocks)) {}

std::shared_ptr<RtpStatistics::PreviousAndCurrentRtpStatisticsRecord> RtpStatistics::CreatePair() const {
    return std::allocate_shared<PreviousAndCurrentRtpStatisticsRecord>(
        memory::RecyclingAllocator<PreviousAndCurrentRtpStatisticsRecord>(blocks_));
}

std::shared_ptr<const RtpStatisticsRecord> RtpStatistics::CreateRecord(const RtpStatisticsRecord& record) const {
    return std::allocate_shared<const RtpStatisticsRecord>(memory::RecyclingAllocator<RtpStatisticsRecord>(blocks_),
                                                           record);
}

void RtpStatistics::SetStatisticsRecord(const RtpStatisticsRecord& record) {
    SetStatisticsRecord(CreateRecord(record));
}

void RtpStatistics::SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record) {
    auto next = CreatePair();
    next->Current = record;
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next->Previous = records_ ? records_->Current : nullptr;
        old = std::exchange(records_, std::move(next));
    }
    // The replaced pair goes outside the lock.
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
