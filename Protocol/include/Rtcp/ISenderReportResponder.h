#pragma once

#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Answers a sender report of a remote sender with the receiver report for its stream.
class ISenderReportResponder {
public:
    virtual ~ISenderReportResponder() = default;

    // True with the compound message (carrying the index) to send back; false when none can be made.
    virtual bool TryHandleSenderReportPacketFromOrigin(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport, uint32_t index,
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
