/*
 * Turns the active media sections of a session description into connection candidates.
 * TryGetConnectionCandidates reads the ICE credentials of each section once, then has
 * TryCreateConnectionCandidate build one ConnectionInformation per candidate line from a copy of
 * them. One candidate that cannot be built fails the whole call.
 */
#include "Protocol/Sdp/ConnectionCandidateParser.h"

#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

ConnectionCandidateParser::ConnectionCandidateParser(std::shared_ptr<network::IIpAddressFactory> ipAddressFactory,
                                                     std::shared_ptr<network::IEndpointFactory> endpointFactory)
    : ipAddressFactory_(std::move(ipAddressFactory)), endpointFactory_(std::move(endpointFactory)) {}

// Results are appended to *out, which is not cleared first. On false, the sections finished before
// the failure are still in it, so a caller must go by the return value.
bool ConnectionCandidateParser::TryGetConnectionCandidates(const std::shared_ptr<Sdp>& sdp,
                                                           std::vector<SdpMediaAndCandidates>* out) const {
    for (const auto& media : SdpAccessHelper::GetActiveMedias(sdp)) {
        IceCredentials credentials;
        // Stays true unless both the user name and the password are found; with just one of them,
        // the credentials remain unset and empty.
        credentials.disabled = true;
        std::string username;
        std::string password;
        if (SdpAccessHelper::TryGetUsername(media, &username) && SdpAccessHelper::TryGetPassword(media, &password)) {
            credentials.isSet = true;
            credentials.username = std::move(username);
            credentials.password = std::move(password);
            // With full credentials, the flag depends on the disable-STUN attribute, which may
            // stand in the section or in its parent.
            credentials.disabled =
                SdpAccessHelper::ContainsAttributeLinesInMediaOrParent(media, SdpAttributeValueType::kXDisableStun);
        }
        SdpMediaAndCandidates entry{media, {}};
        // A section without candidate lines still gets an entry, with an empty list.
        if (const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kCandidate)) {
            const bool rtcpMux = media->ContainsAttributeLines(SdpAttributeValueType::kRtcpMux);
            for (const auto& line : *lines) {
                // A remote value of another class cannot come out of the reader; refusing it is sound.
                const auto candidate = std::dynamic_pointer_cast<SdpCandidateAttributeValue>(line->GetAttributeValue());
                if (!candidate) {
                    return false;
                }
                // The callee takes its credentials by rvalue, so each line gets a fresh copy and
                // the original remains for the next one.
                auto information = TryCreateConnectionCandidate(IceCredentials(credentials), candidate, rtcpMux);
                if (!information) {
                    return false;
                }
                entry.candidates.push_back(std::move(*information));
            }
        }
        out->push_back(std::move(entry));
    }
    return true;
}

boost::optional<ConnectionInformation> ConnectionCandidateParser::TryCreateConnectionCandidate(
    IceCredentials&& credentials, const std::shared_ptr<SdpCandidateAttributeValue>& candidate, bool rtcpMux) const {
    const auto& content = candidate->GetContent();
    ConnectionInformation::ComponentIds componentIds{content.ComponentId.GetValue()};
    // With rtcp-mux, RTP and RTCP share one transport, so an RTP candidate serves {kRtp, kRtcp}. A
    // candidate for another component keeps just its own id.
    if (rtcpMux &&
        content.ComponentId.GetNumber() == static_cast<uint16_t>(SdpCandidateAttributeComponentIdType::kRtp)) {
        componentIds.insert(SdpCandidateAttributeComponentIdType::kRtcp);
    }
    std::shared_ptr<network::IpAddress> address;
    // No endpoint can be made without an address; the empty result makes the caller return false.
    if (!ipAddressFactory_->TryCreateIpAddress(content.ConnectionAddress, &address)) {
        return boost::none;
    }
    const auto endpoint = endpointFactory_->CreateEndpoint(address, content.Port, content.Transport);
    return ConnectionInformation(std::move(credentials), endpoint, content.Priority, content.CandidateType.GetValue(),
                                 componentIds);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
