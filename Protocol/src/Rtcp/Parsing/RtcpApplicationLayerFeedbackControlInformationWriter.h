#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes application-layer feedback back as it was read: a REMB field by field, any other message
// byte for byte, so that a relayed compound keeps its feedback.
class RtcpApplicationLayerFeedbackControlInformationWriter final
    : public IRtcpPayloadSpecificFeedbackControlInformationWriter {
public:
    size_t AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
