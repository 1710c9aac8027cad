#pragma once

#include "Protocol/Rtcp/IRtcpReceiverReportExtendedStatisticsCalculator.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatistics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The extended receiver-report statistics of one connection's sent streams, by subscription and
// SSRC. A key's statistics are made at its first complete report; reports come only for SSRCs with
// a calculator (the connection's own), and at most kMaximumKeys keys are kept. Thread-safe.
class RtcpReceiverReportExtendedStatisticsStore final : public IRtcpReceiverReportExtendedStatisticsStore {
public:
    static constexpr std::size_t kMaximumKeys = 256;

    // False only when the store is full and the key is new.
    bool TrySetLatestReport(rtp::SubscriptionStreamIdentifier subscription, const ReceiverReport& report,
                            const environment::ITimeProvider::SteadyClockTimePoint& at) override;

    // Null until the key's first complete report.
    std::shared_ptr<const RtcpReceiverReportExtendedStatistics> TryGetStatistics(
        rtp::SubscriptionStreamIdentifier subscription, uint32_t ssrc) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, std::shared_ptr<RtcpReceiverReportExtendedStatistics>> statistics_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
