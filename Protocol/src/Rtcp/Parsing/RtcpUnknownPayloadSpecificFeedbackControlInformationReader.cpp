/*
 * Wraps the whole view in a control information object marked with its format, accepting any
 * content.
 */
#include "Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackControlInformationReader.h"

#include "Protocol/Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackControlInformation.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The header is used just for its format, which the view does not contain; without it the object
// could not tell which format its bytes belong to.
bool RtcpUnknownPayloadSpecificFeedbackControlInformationReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const {
    *fci = RtcpCompoundArena::MakeShared<const RtcpUnknownPayloadSpecificFeedbackControlInformation>(
        static_cast<RtcpPayloadSpecificFeedbackMessageType>(header.header.GetPacketTypeSpecificInformation()), view);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
