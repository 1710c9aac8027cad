#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpSendRecvType.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// One media section of an offer or answer about to be written: its kind, direction and payload
// formats (most preferred first), the remote offer's section it answers and the local stream's
// section whose media it carries.
struct MediaSectionAttributes {
    MediaSectionAttributes(const protocol::sdp::SdpMediaValueType& mediaType,
                           protocol::sdp::SdpSendRecvType sendRecvType,
                           const std::vector<pipeline::MediaProtocol>& mediaProtocols,
                           const boost::optional<std::shared_ptr<protocol::sdp::SdpMedia>>& offerSdpMedia,
                           const boost::optional<std::shared_ptr<protocol::sdp::SdpMedia>>& localStreamSdpMedia)
        : mediaType(mediaType),
          sendRecvType(sendRecvType),
          mediaProtocols(mediaProtocols),
          offerSdpMedia(offerSdpMedia),
          localStreamSdpMedia(localStreamSdpMedia) {}

    protocol::sdp::SdpMediaValueType mediaType;
    protocol::sdp::SdpSendRecvType sendRecvType;
    std::vector<pipeline::MediaProtocol> mediaProtocols;
    boost::optional<std::shared_ptr<protocol::sdp::SdpMedia>> offerSdpMedia;
    boost::optional<std::shared_ptr<protocol::sdp::SdpMedia>> localStreamSdpMedia;
};

}  // namespace webrtc
}  // namespace tavrin
