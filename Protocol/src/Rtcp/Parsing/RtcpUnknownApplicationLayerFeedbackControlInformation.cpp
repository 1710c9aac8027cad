/*
 * Prints an application-layer feedback message that was kept as bytes, passing them to PrintHex,
 * since their meaning is not known here.
 */
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformation.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpUnknownApplicationLayerFeedbackControlInformation::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownApplicationLayerFeedbackControlInformation[";
    RtcpParsingUtilities::PrintHex(*stream, bytes_);
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
