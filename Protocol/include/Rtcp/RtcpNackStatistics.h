#pragma once

#include "Protocol/Rtcp/RtcpNackStatisticsRecord.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest NACK record of one stream, replaced whole; shared across threads.
class RtcpNackStatistics {
public:
    void SetNackStatisticsRecord(const std::shared_ptr<const RtcpNackStatisticsRecord>& record) {
        std::lock_guard<std::mutex> lock(mutex_);
        record_ = record;
    }

    // Empty until the first record.
    std::shared_ptr<const RtcpNackStatisticsRecord> GetNackStatisticsRecord() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return record_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const RtcpNackStatisticsRecord> record_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
