/*
 * Wires up the default responder factory from a bundle of services, building the message builder
 * factory and the receiver report generator factory that its responders will share.
 */
#include "Rtcp/SenderReportResponderFactory.h"

#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<const ISenderReportResponderFactory> ISenderReportResponderFactory::Create(const Services& services) {
    // Checked up front, so a missing service is reported here and not later, when the first
    // responder is created or used.
    if (!services.bufferFactory || !services.timeProvider || !services.rtpStatistics || !services.rtcpStatistics ||
        !services.logger) {
        throw std::invalid_argument("ISenderReportResponderFactory needs every service");
    }
    return std::make_shared<SenderReportResponderFactory>(
        services.timeProvider, std::make_shared<parsing::RtcpMessageBuilderFactory>(services.bufferFactory),
        std::make_shared<ReceiverReportGeneratorFactory>(services.rtpStatistics, services.rtcpStatistics,
                                                         services.timeProvider, services.logger),
        services.logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
