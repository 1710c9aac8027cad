#pragma once

#include "Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the 4-byte entries of a generic NACK (packet identifier and bitmask of following losses).
class RtcpGenericNackReader final : public IRtcpTransportLayerFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
