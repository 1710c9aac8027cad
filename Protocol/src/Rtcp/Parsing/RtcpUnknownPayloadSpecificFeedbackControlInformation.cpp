/*
 * Prints payload-specific control information that was kept as bytes, passing them to PrintHex,
 * since their meaning is not known here.
 */
#include "Protocol/Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackControlInformation.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpUnknownPayloadSpecificFeedbackControlInformation::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownPayloadSpecificFeedbackControlInformation[";
    RtcpParsingUtilities::PrintHex(*stream, bytes_);
    *stream << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
