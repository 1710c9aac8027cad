#pragma once

#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the receiver report that answers a sender report of a received stream.
class IReceiverReportGenerator {
public:
    virtual ~IReceiverReportGenerator() = default;

    // False, *receiverReport untouched, while the stream's statistics or its last SR are unknown.
    virtual bool TryGenerateReceiverReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                           std::shared_ptr<parsing::RtcpReceiverReportPacket>* receiverReport) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
