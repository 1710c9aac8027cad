#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A picture loss indication carries no control information: the shared empty one, whatever the
// bytes (a packet that has some then fails its length rule).
class RtcpPictureLossIndicationReader final : public IRtcpPayloadSpecificFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
