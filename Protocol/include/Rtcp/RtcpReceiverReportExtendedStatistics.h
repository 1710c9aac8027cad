#pragma once

#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsRecord.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest extended receiver-report record of one subscription, replaced whole; written by the
// RTCP handling and read by the statistics retrieval, from any thread.
class RtcpReceiverReportExtendedStatistics {
public:
    void SetStatisticsRecord(const std::shared_ptr<RtcpReceiverReportExtendedStatisticsRecord>& record) {
        std::lock_guard<std::mutex> lock(mutex_);
        record_ = record;
    }

    // False, with *record empty, until the first record.
    bool TryGetStatisticsRecord(std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord>* record) const {
        std::lock_guard<std::mutex> lock(mutex_);
        *record = record_;
        return *record != nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const RtcpReceiverReportExtendedStatisticsRecord> record_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
