#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Keeps the bytes of a format without a reader of its own, with the header's format; never fails.
class RtcpUnknownPayloadSpecificFeedbackControlInformationReader final
    : public IRtcpPayloadSpecificFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
