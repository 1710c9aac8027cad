#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpApplicationDefinedPacket.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketContent.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValueData.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackPacketContent.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Makes the packet class of a read feedback packet, chosen by the format of its control information,
// and of a read application-defined packet, chosen by its name and subtype.
class RtcpPacketFactory {
public:
    // Picture loss indication (1), full intra request (4), application-layer feedback (15); every
    // other format, slice loss (2) and reference picture selection (3) among them, is kept as read.
    std::shared_ptr<IRtcpPayloadSpecificFeedbackPacket> CreateRtcpPayloadSpecificFeedbackPacket(
        RtcpPayloadSpecificFeedbackPacketContent&& content) const;
    // Generic NACK (1), TMMBR (3), the own bit-rate notification (30); every other format is kept
    // as read.
    std::shared_ptr<IRtcpTransportLayerFeedbackPacket> CreateRtcpTransportLayerFeedbackPacket(
        RtcpTransportLayerFeedbackPacketContent&& content) const;
    // The own key-type-value packet for the name "TVRN" with subtype 0 and its read data; any other
    // packet keeps its data (sharing the viewed storage), with a throttled warning.
    std::shared_ptr<IRtcpApplicationDefinedPacket> CreateRtcpApplicationDefinedPacket(
        const RtcpApplicationDefinedPacketHeader& header, const memory::Buffer2View<const uint8_t*>& data,
        std::shared_ptr<const RtcpTavrinKeyTypeValueData> keyTypeValueData) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
