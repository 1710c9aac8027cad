#pragma once

#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <memory>
#include <mutex>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// The current counts of one RTP stream, written by the packet counting and read by the RTCP reports
// from other threads.
class RtpStatistics {
public:
    void SetStatisticsRecord(const RtpStatisticsRecord& record);

    // A copy of the current record; false while no packet has been counted.
    bool TryGetStatisticsRecord(std::shared_ptr<RtpStatisticsRecord>* record) const;

private:
    mutable std::mutex mutex_;
    boost::optional<RtpStatisticsRecord> record_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
