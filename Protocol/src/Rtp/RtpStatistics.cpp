#include "Protocol/Rtp/RtpStatistics.h"

#include "Common/Memory/RecyclingAllocator.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// A block holds a record or a pair with its reference counts and allocator; a few blocks are kept
// for the next pairs readers make (each lets a pair and a record go once no reader holds them).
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
    std::lock_guard<std::mutex> lock(mutex_);
    *NextSlotLocked() = record;
    AdvanceLocked();
}

void RtpStatistics::SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record) {
    auto next = CreatePair();
    next->Current = record;
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (publications_ != 0) {
            next->Previous = pairPublication_ == publications_ ? pair_->Current : CreateRecord(CurrentLocked());
        }
        *NextSlotLocked() = *record;
        AdvanceLocked();
        old = std::exchange(pair_, std::move(next));
        pairPublication_ = publications_;
    }
    // The replaced pair goes outside the lock.
}

bool RtpStatistics::TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (publications_ == 0) {
        return false;
    }
    *record = std::make_shared<RtpStatisticsRecord>(CurrentLocked());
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
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> old;
    std::lock_guard<std::mutex> lock(mutex_);
    if (publications_ == 0) {
        return nullptr;
    }
    if (pairPublication_ == publications_) {
        return pair_;
    }
    // Kept until the lock is let go, so that a pair this was the last holder of goes outside it.
    old = pair_;
    return PublishedLocked();
}

const std::shared_ptr<const RtpStatistics::PreviousAndCurrentRtpStatisticsRecord>& RtpStatistics::PublishedLocked()
    const {
    if (pairPublication_ == publications_) {
        return pair_;
    }
    auto pair = CreatePair();
    if (publications_ > 1) {
        // The record the former pair shows as current, when that pair is of the publication before.
        pair->Previous =
            pair_ != nullptr && pairPublication_ + 1 == publications_ ? pair_->Current : CreateRecord(PreviousLocked());
    }
    pair->Current = CreateRecord(CurrentLocked());
    pair_ = std::move(pair);
    pairPublication_ = publications_;
    return pair_;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
