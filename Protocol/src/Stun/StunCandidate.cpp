#include "Protocol/Stun/StunCandidate.h"

#include "Common/System/Checks.h"

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace stun {

StunCandidate::StunCandidate(StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
                             const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
                             const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
                             const std::shared_ptr<network::IEndpoint>& remoteEndpoint, uint32_t priority)
    : origin(origin),
      candidateType(candidateType),
      componentIds(componentIds),
      remoteEndpoint(remoteEndpoint),
      priority(priority),
      localCredentials_(localCredentials),
      remoteCredentials_(remoteCredentials) {
    TAVRIN_DEBUG_ASSERT(
        !(localCredentials.isSet || remoteCredentials.isSet) || !(localCredentials == remoteCredentials),
        "Local and remote credentials shouldn't be the equal to each other [" << localCredentials << "]");
}

const sdp::IceCredentials& StunCandidate::GetCredentials(StunLocalRemoteType type) const {
    switch (type) {
        case StunLocalRemoteType::kLocal:
            return localCredentials_;
        case StunLocalRemoteType::kRemote:
            return remoteCredentials_;
    }
    throw std::out_of_range("StunLocalRemoteType");
}

void StunCandidate::Print(std::ostream* stream) const {
    *stream << "StunCandidate[RemoteEndpoint=" << *remoteEndpoint << ", Local " << localCredentials_ << ", Remote "
            << remoteCredentials_ << ", Priority=" << priority << ", Origin=" << origin
            << ", CandidateType=" << candidateType << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
