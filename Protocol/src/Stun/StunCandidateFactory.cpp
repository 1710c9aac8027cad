#include "Protocol/Stun/StunCandidateFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<StunCandidate> StunCandidateFactory::CreateStunCandidate(
    StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
    const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
    const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
    const std::shared_ptr<network::IEndpoint>& remoteEndpoint, uint32_t priority) const {
    return std::make_shared<StunCandidate>(origin, candidateType, componentIds, localCredentials, remoteCredentials,
                                           remoteEndpoint, priority);
}

std::shared_ptr<StunCandidate> StunCandidateFactory::CreateStunCandidate(
    StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
    const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
    const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
    const std::shared_ptr<network::IEndpoint>& remoteEndpoint) const {
    return CreateStunCandidate(origin, candidateType, componentIds, localCredentials, remoteCredentials, remoteEndpoint,
                               StunCandidate::kNoPriority);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
