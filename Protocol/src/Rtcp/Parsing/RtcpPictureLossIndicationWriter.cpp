/*
 * Reports zero bytes added for a picture loss indication, with the view and the offset left
 * unused; the only work done is a debug assertion that the given object has the expected dynamic
 * type.
 */
#include "Rtcp/Parsing/RtcpPictureLossIndicationWriter.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndication.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpPictureLossIndicationWriter::AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                                                    const memory::Buffer2View<uint8_t*>&, size_t) const {
    TAVRIN_DEBUG_ASSERT(dynamic_cast<const RtcpPictureLossIndication*>(&fci) != nullptr,
                        "dynamic_pointer_cast<RtcpPictureLossIndication> failed.");
    return 0;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
