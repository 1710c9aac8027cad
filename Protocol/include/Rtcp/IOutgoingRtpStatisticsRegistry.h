#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The outgoing RTP statistics of a subscription's SSRC, as the sender-report pipeline needs them.
class IOutgoingRtpStatisticsRegistry {
public:
    virtual ~IOutgoingRtpStatisticsRegistry() = default;

    // The statistics in *statistics, made when absent; the result removes them again when this call
    // made them, and is empty otherwise.
    virtual std::unique_ptr<disposable::IDisposable> CreateOutgoingStatisticsIfNotExist(
        rtp::SubscriptionStreamIdentifier subscription, rtp::parsing::RtpSsrc ssrc,
        std::shared_ptr<rtp::RtpStatistics>* statistics) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
