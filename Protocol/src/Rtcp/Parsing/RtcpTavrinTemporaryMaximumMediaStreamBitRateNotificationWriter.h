#pragma once

#include "Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the 12-byte entries of the own bit-rate notification.
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationWriter final
    : public IRtcpTransportLayerFeedbackControlInformationWriter {
public:
    size_t AddToBuffer(const IRtcpTransportLayerFeedbackControlInformation& fci,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
