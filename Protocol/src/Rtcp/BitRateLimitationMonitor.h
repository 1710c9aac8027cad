#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns the bit-rate controller's changes into the stream's limitation (reason derived from the
// source) and tells observers each time it changes. No lock: confined to the controller's thread.
class BitRateLimitationMonitor final : public IBitRateLimitationMonitor {
public:
    BitRateLimitationMonitor(const rtp::parsing::RtpSsrc& ssrc,
                             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ReportBitRateLimitationStatus(const bitrate::BitRateSource& source, uint64_t bitRate) override;
    bool TryGetBitRateLimitation(BitRateLimitationReport* report) const override;
    std::unique_ptr<disposable::IDisposable> RegisterBitRateLimitationChangedObserver(
        const ChangedEvent::InternalDelegateType& observer) override;

private:
    parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason ReasonOf(bitrate::BitRateSource source,
                                                                             uint64_t bitRate) const;

    const rtp::parsing::RtpSsrc ssrc_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<ChangedEvent> limitationChanged_;
    threading::ThreadAsserter threadAsserter_;
    boost::optional<BitRateLimitationReport> current_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
