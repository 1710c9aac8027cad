/*
 * Looks a payload type up by walking the rtpmap lines of one media section in their stored order.
 */
#include "Sdp/SdpRtpMapFinder.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpRtpMapFinder::Result SdpRtpMapFinder::Find(const SdpMedia& media, SdpRtpPayloadType payloadType,
                                              const SdpRtpMapAttributeValue** found) {
    const auto* lines = media.FindAttributeLines(SdpAttributeValueType::kRtpMap);
    if (lines == nullptr) {
        return Result::kNotFound;
    }
    for (const auto& line : *lines) {
        const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(line->GetAttributeValue().get());
        if (rtpMap == nullptr) {
            return Result::kInvalidLine;
        }
        // The pointer handed out is borrowed from the value the line holds, so it must not outlive
        // that value. On the other two results, found is left untouched.
        if (rtpMap->GetPayloadType() == payloadType) {
            *found = rtpMap;
            return Result::kFound;
        }
    }
    return Result::kNotFound;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
