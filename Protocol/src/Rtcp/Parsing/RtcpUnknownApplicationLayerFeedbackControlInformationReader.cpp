/*
 * Wraps the whole view in a control information object without looking at its content, so even an
 * empty view is accepted.
 */
#include "Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformationReader.h"

#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformation.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The header parameter is unnamed because nothing is taken from it: the object is built from the
// bytes alone.
bool RtcpUnknownApplicationLayerFeedbackControlInformationReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader&, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation>* fci) const {
    *fci = RtcpCompoundArena::MakeShared<const RtcpUnknownApplicationLayerFeedbackControlInformation>(
        RtcpParsingUtilities::BufferOf(view));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
