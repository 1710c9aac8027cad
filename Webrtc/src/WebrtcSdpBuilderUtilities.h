#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/MediaSectionAttributes.h"
#include "Webrtc/RtcOfferOptions.h"

#include <boost/optional.hpp>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// Decides the media sections of an offer or answer: an answer mirrors the remote offer section by
// section, then adds the sending local sections the offer did not take; an offer lists its sending
// local sections, then the receiving sections its options ask for.
class WebrtcSdpBuilderUtilities {
public:
    using SendingLocalSdpMedias =
        std::multimap<protocol::sdp::SdpMediaValueType, std::shared_ptr<protocol::sdp::SdpMedia>>;

    // Empty when no count asks to receive and no local section sends.
    static std::list<MediaSectionAttributes> GetMediaSectionAttributes(
        const std::shared_ptr<RtcOfferOptions>& options,
        const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& localStreamSdpMedias,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& offerSdp,
        const std::shared_ptr<logging::Logger>& logger);

    static std::list<MediaSectionAttributes> GetMediaSectionAttributes(
        const std::shared_ptr<RtcOfferOptions>& options, const SendingLocalSdpMedias& sendingLocalSdpMedias,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& offerSdp,
        const std::shared_ptr<logging::Logger>& logger);

    // The local sections that send (sendonly or sendrecv) and carry an SSRC, by kind.
    static SendingLocalSdpMedias GetActiveSendingLocalStreamSdpMedias(
        const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& localStreamSdpMedias);

    // Throws TavrinException when the local direction is set and not sendonly.
    static boost::optional<protocol::sdp::SdpSendRecvType> GetAnswerSendRecvType(
        const boost::optional<protocol::sdp::SdpSendRecvType>& offerSendRecvType,
        const boost::optional<protocol::sdp::SdpSendRecvType>& localStreamSendRecvType, bool offerToReceive,
        const std::shared_ptr<protocol::sdp::SdpMedia>& sdpMedia);

    // The supported formats of the section's m= line, in its order; payload types without rtpmap
    // are logged and left out.
    static std::vector<pipeline::MediaProtocol> GetMediaProtocols(
        const std::shared_ptr<protocol::sdp::SdpMedia>& sdpMedia, const std::string& name,
        const std::shared_ptr<logging::Logger>& logger);

    // Appends the protocols of from that to lacked.
    static void AddMediaProtocols(const std::vector<pipeline::MediaProtocol>& from,
                                  std::vector<pipeline::MediaProtocol>* to);

    // The first of sendonly, recvonly, sendrecv and inactive the section has.
    static boost::optional<protocol::sdp::SdpSendRecvType> TryGetSendRecvType(
        const std::shared_ptr<protocol::sdp::SdpMedia>& sdpMedia);
};

}  // namespace webrtc
}  // namespace tavrin
