/*
 * Declares the catch-all reader for application-layer feedback, which claims every message and
 * stores its bytes uninterpreted.
 */
#pragma once

#include "Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Keeps the bytes of any application-layer message; never fails.
class RtcpUnknownApplicationLayerFeedbackControlInformationReader final
    : public IRtcpApplicationLayerFeedbackControlInformationReader {
public:
    void Print(std::ostream* stream) const override {
        *stream << "RtcpUnknownApplicationLayerFeedbackControlInformationReader[]";
    }
    // Since the answer does not depend on the message, code that asks several readers in turn has
    // to ask this one last; a reader placed after it would not get its turn.
    bool ShouldBeParseableByThisReader(const RtcpPayloadSpecificFeedbackPacketHeader&,
                                       const memory::Buffer2View<const uint8_t*>&) const override {
        return true;
    }
    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
