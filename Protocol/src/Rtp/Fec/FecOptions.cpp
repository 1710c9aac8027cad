#include "Protocol/Rtp/Fec/FecOptions.h"

#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

boost::optional<FecOptions> FecOptions::CreateFecOptions(const std::shared_ptr<sdp::SdpMedia>& sdpMedia) {
    const boost::optional<sdp::SdpRtpPayloadType> red =
        sdp::SdpAccessHelper::TryGetPayloadType(sdpMedia, pipeline::MediaProtocol::kRed);
    if (!red) {
        return boost::none;
    }
    const boost::optional<sdp::SdpRtpPayloadType> ulpfec =
        sdp::SdpAccessHelper::TryGetPayloadType(sdpMedia, pipeline::MediaProtocol::kUlpfec);
    if (!ulpfec) {
        return boost::none;
    }
    FecOptions options;
    options.redPayloadType = red;
    options.fecPayloadType = ulpfec;
    double ratio = 0;
    if (sdp::SdpAccessHelper::TryGetGenericSingle(sdpMedia, sdp::SdpAttributeValueType::kXFecRedundancyRatio, &ratio)) {
        options.redundancyRatio = ratio;
    }
    unsigned long count = 0;
    if (sdp::SdpAccessHelper::TryGetGenericSingle(sdpMedia, sdp::SdpAttributeValueType::kXFecMinimumPayloadsToEncode,
                                                  &count)) {
        options.minimumPayloadsToEncode = count;
    }
    if (sdp::SdpAccessHelper::TryGetGenericSingle(sdpMedia, sdp::SdpAttributeValueType::kXFecMinimumFramesToEncode,
                                                  &count)) {
        options.minimumFramesToEncode = count;
    }
    return options;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
