/*
 * Hands out the shared picture loss indication without looking at the header or the bytes, so it
 * cannot fail and leaves checking the size to its caller.
 */
#include "Rtcp/Parsing/RtcpPictureLossIndicationReader.h"

#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndication.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpPictureLossIndicationReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader&, const memory::Buffer2View<const uint8_t*>&,
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const {
    *fci = RtcpPictureLossIndication::Get();
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
