#include "Protocol/Rtp/RtpStatistics.h"

namespace tavrin {
namespace protocol {
namespace rtp {

void RtpStatistics::SetStatisticsRecord(const RtpStatisticsRecord& record) {
    SetStatisticsRecord(std::make_shared<const RtpStatisticsRecord>(record));
}

void RtpStatistics::SetStatisticsRecord(const std::shared_ptr<const RtpStatisticsRecord>& record) {
    std::shared_ptr<const PreviousAndCurrentRtpStatisticsRecord> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = records_;
    }
    auto next = std::make_shared<PreviousAndCurrentRtpStatisticsRecord>();
    next->Previous = old ? old->Current : nullptr;
    next->Current = record;
    std::lock_guard<std::mutex> lock(mutex_);
    records_ = std::move(next);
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
