/*
 * Builds a new monitor on each call, all of them sharing one event handler factory.
 */
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"

#include "Rtcp/BitRateLimitationMonitor.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
BitRateLimitationMonitorFactory::BitRateLimitationMonitorFactory(
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
    : eventHandlerFactory_(std::move(eventHandlerFactory)) {}

std::shared_ptr<IBitRateLimitationMonitor> BitRateLimitationMonitorFactory::CreateBitRateLimitationMonitor(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<logging::Logger>& logger) const {
    // The monitor does not log through the caller's logger: it gets a new one named "BR" that
    // takes over the key and the key reduction setting.
    const auto named = std::make_shared<logging::Logger>("BR", logger->GetKey(), logger->IgnoresKeyReduction());
    return std::make_shared<BitRateLimitationMonitor>(ssrc, eventHandlerFactory_, named);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
