#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes nothing: a picture loss indication ends with its media SSRC.
class RtcpPictureLossIndicationWriter final : public IRtcpPayloadSpecificFeedbackControlInformationWriter {
public:
    size_t AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
