#include "Media/ArchiveRequestHandler.h"

#include "Common/System/TavrinException.h"

namespace tavrin {
namespace media {

std::vector<std::string> ArchiveRequestHandler::HandleArchiveRequest(
    const webrtc::ArchiveRequestParametersType& /*parameters*/,
    const std::shared_ptr<webrtc::IRtcPeerConnection>& /*connection*/,
    std::shared_ptr<webrtc::IArchivePipeline>* /*pipeline*/) {
    throw system::TavrinException("ArchiveRequestHandler cannot archive streams yet", __FILE__, __LINE__);
}

}  // namespace media
}  // namespace tavrin
