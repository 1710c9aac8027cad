#include "Protocol/Rtp/RtpStatistics.h"

namespace tavrin {
namespace protocol {
namespace rtp {

void RtpStatistics::SetStatisticsRecord(const RtpStatisticsRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    record_ = record;
}

bool RtpStatistics::TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!record_) {
        return false;
    }
    const RtpStatisticsRecord copy = *record_;
    lock.unlock();
    *record = std::make_shared<RtpStatisticsRecord>(copy);
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
