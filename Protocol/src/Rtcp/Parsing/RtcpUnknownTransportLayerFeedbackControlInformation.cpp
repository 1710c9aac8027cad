#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformation.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpUnknownTransportLayerFeedbackControlInformation::RtcpUnknownTransportLayerFeedbackControlInformation(
    RtcpTransportLayerFeedbackMessageType feedbackMessageType, const memory::Buffer2View<const uint8_t*>& bytes)
    : feedbackMessageType_(feedbackMessageType), bytes_(RtcpParsingUtilities::BufferOf(bytes)) {}

void RtcpUnknownTransportLayerFeedbackControlInformation::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownTransportLayerFeedbackControlInformation[";
    RtcpParsingUtilities::PrintHex(*stream, bytes_);
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
