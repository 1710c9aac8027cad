#pragma once

#include "Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the 12-byte entries of the own bit-rate notification; false when the bytes are not whole entries.
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationReader final
    : public IRtcpTransportLayerFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
