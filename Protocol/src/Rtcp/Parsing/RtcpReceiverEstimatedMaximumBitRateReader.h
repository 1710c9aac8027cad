#pragma once

#include "Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads a REMB: at least 8 bytes starting "REMB", then whole SSRCs.
class RtcpReceiverEstimatedMaximumBitRateReader final : public IRtcpApplicationLayerFeedbackControlInformationReader {
public:
    void Print(std::ostream* stream) const override { *stream << "RtcpReceiverEstimatedMaximumBitRateReader[]"; }
    bool ShouldBeParseableByThisReader(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                       const memory::Buffer2View<const uint8_t*>& view) const override;
    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
