#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

class BitRateLimitationMonitorFactory {
public:
    explicit BitRateLimitationMonitorFactory(std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory);

    // A monitor logging through a "BR" logger with the key and reduction setting of the one given.
    std::shared_ptr<IBitRateLimitationMonitor> CreateBitRateLimitationMonitor(
        const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
