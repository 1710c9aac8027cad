#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns the report blocks about one sent SSRC into receiver reports with the round-trip time (when
// the sender report it answers is known). Keeps state between calls.
class IRtcpReceiverReportExtendedStatisticsCalculator {
public:
    virtual ~IRtcpReceiverReportExtendedStatisticsCalculator() = default;

    virtual ReceiverReport GenerateExtendedReceiverReport(
        rtp::SubscriptionStreamIdentifier subscription,
        const std::shared_ptr<parsing::RtcpReceiverReportPacket>& packet,
        const parsing::RtcpReportPacketReportBlock& block,
        const environment::ITimeProvider::SteadyClockTimePoint& now) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
