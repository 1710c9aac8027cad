#pragma once

#include "Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Keeps the bytes of a format without a reader of its own, with the header's format; never fails.
class RtcpUnknownTransportLayerFeedbackControlInformationReader final
    : public IRtcpTransportLayerFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
