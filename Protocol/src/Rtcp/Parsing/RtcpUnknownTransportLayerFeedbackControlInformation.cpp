#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformation.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpUnknownTransportLayerFeedbackControlInformation::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownTransportLayerFeedbackControlInformation[";
    RtcpParsingUtilities::PrintHex(*stream, bytes_);
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
