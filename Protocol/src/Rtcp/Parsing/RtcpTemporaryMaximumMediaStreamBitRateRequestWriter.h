#pragma once

#include "Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the 8-byte entries of a TMMBR.
class RtcpTemporaryMaximumMediaStreamBitRateRequestWriter final
    : public IRtcpTransportLayerFeedbackControlInformationWriter {
public:
    size_t AddToBuffer(const IRtcpTransportLayerFeedbackControlInformation& fci,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
