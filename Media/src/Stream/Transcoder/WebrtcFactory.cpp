#include "Media/Stream/Transcoder/WebrtcFactory.h"

#include "Common/System/TavrinException.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

std::shared_ptr<webrtc::IStreamOrigin> WebrtcFactory::ConvertStream(
    const std::shared_ptr<webrtc::IStream>& /*stream*/, const protocol::sdp::SdpXMultiBitRateParameters& /*parameters*/,
    const std::shared_ptr<protocol::sdp::SdpMedia>& /*media*/) const {
    throw system::TavrinException("WebrtcFactory cannot convert streams yet", __FILE__, __LINE__);
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
