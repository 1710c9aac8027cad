#include "Stream/Transcoder/TranscoderFactoryHelper.h"

#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStream.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

std::optional<std::string> TranscoderFactoryHelper::FindInputFault(const webrtc::IStream& stream) {
    const auto sdp = stream.GetSdp();
    if (sdp->GetSdpMedias().size() != 1) {
        return std::string("Stream must have exactly one media track");
    }
    if (sdp->GetSdpMedias().front()->GetMediaLineValue()->GetFormats().GetList().empty()) {
        return std::string("Input stream must have at least one payload type");
    }
    return std::nullopt;
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
