#pragma once

#include "Protocol/Rtcp/RtcpSenderReportStatisticsRecord.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest record of its kind for one SSRC, replaced whole; shared across threads.
class RtcpSenderReportStatistics {
public:
    void SetSenderReportStatisticsRecord(const std::shared_ptr<RtcpSenderReportStatisticsRecord>& record) {
        std::lock_guard<std::mutex> lock(mutex_);
        record_ = record;
    }

    // Empty until the first record.
    std::shared_ptr<RtcpSenderReportStatisticsRecord> GetSenderReportStatisticsRecord() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return record_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<RtcpSenderReportStatisticsRecord> record_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
