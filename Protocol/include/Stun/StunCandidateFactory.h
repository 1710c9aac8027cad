/*
 * Creates candidates already held by a shared_ptr, the ownership that shared_from_this on a
 * StunCandidate needs. The overloads differ only in the trailing priority, so a call that leaves
 * it out still compiles and gets a candidate with no known priority.
 */
#pragma once

#include "Protocol/Stun/StunCandidate.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Keeps no state between calls; origin and candidate type come from the caller in both overloads.
class StunCandidateFactory {
public:
    // A candidate from a description.
    std::shared_ptr<StunCandidate> CreateStunCandidate(
        StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
        const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
        const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
        const std::shared_ptr<network::IEndpoint>& remoteEndpoint, uint32_t priority) const;
    // A peer-reflexive candidate: no priority known (0xFFFFFFFF).
    std::shared_ptr<StunCandidate> CreateStunCandidate(
        StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
        const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
        const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
        const std::shared_ptr<network::IEndpoint>& remoteEndpoint) const;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
