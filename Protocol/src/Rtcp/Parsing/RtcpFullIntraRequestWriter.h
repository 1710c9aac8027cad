#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the 8-byte entries of a full intra request.
class RtcpFullIntraRequestWriter final : public IRtcpPayloadSpecificFeedbackControlInformationWriter {
public:
    size_t AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
