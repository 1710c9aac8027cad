/*
 * Checks a stream before transcoding starts and gives the reason for a refusal as text, which the
 * caller turns into its own exception.
 */
#include "Stream/Transcoder/TranscoderFactoryHelper.h"

#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStream.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

std::optional<std::string> TranscoderFactoryHelper::FindInputFault(const webrtc::IStream& stream, bool outputAccepted,
                                                                   pipeline::MediaProtocol outputMediaProtocol) {
    const auto sdp = stream.GetSdp();
    if (sdp->GetSdpMedias().size() != 1) {
        return std::string("Stream must have exactly one media track");
    }
    // The count check above must come first: it is what guarantees that front() has a media
    // section to return.
    if (sdp->GetSdpMedias().front()->GetMediaLineValue()->GetFormats().GetList().empty()) {
        return std::string("Input stream must have at least one payload type");
    }
    // Tested last, so a malformed stream is reported ahead of an unsupported output.
    if (!outputAccepted) {
        std::ostringstream text;
        text << "Unsupported outputMediaProtocol: [" << outputMediaProtocol << "]";
        return text.str();
    }
    return std::nullopt;
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
