#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Counts the RTCP that a pipeline passes in the RTCP statistics of its legs.
class IRtcpStatisticsHandlerFactory {
public:
    virtual ~IRtcpStatisticsHandlerFactory() = default;

    // A handler that updates, for every packet of a message, the statistics of the packet's kind and
    // always passes. With an SSRC it counts in that SSRC's statistics, without one in those of the
    // stream each packet's SSRC belongs to. *registration ends the statistics it made.
    virtual std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStatisticsUpdatingRtcpSource(
        rtp::StatisticsType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
        std::unique_ptr<disposable::IDisposable>* registration) const = 0;

    // The incoming handler, counting each packet in the statistics of the stream the lookup gives its
    // SSRC. By default the lookup is the factory's own.
    virtual std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateIncomingStatisticsUpdatingRtcpSource(
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& /*keyLookup*/,
        std::unique_ptr<disposable::IDisposable>* registration) const {
        return CreateStatisticsUpdatingRtcpSource(rtp::StatisticsType::Incoming, std::nullopt, registration);
    }

    // The incoming statistics of one SSRC of a received stream, counted by the incoming handlers of
    // this factory; the result ends them. Null when the factory keeps none per SSRC.
    virtual std::unique_ptr<disposable::IDisposable> CreateIncomingSsrcStatistics(
        const rtp::parsing::RtpSsrc& /*ssrc*/) const {
        return nullptr;
    }
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
