/*
 * Gathers what is known about one remote address for ICE. Origin, type, components, endpoint and
 * priority are public const members, read directly; the two credential sets are private and picked
 * by side through GetCredentials. As no data member can be reassigned, a new priority or new
 * credentials mean building another candidate.
 */
#pragma once

#include "Common/Network/IEndpoint.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Stun/StunCandidateOrigin.h"
#include "Protocol/Stun/StunLocalRemoteType.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace stun {

// A remote candidate with the ICE credentials of both sides. Immutable; readable from any thread.
class StunCandidate : public system::IPrintable, public std::enable_shared_from_this<StunCandidate> {
public:
    // The largest uint32_t, outside the ICE priority range of 1 to 2^31 - 1, so no valid priority
    // equals it; compared as a plain number it would outrank them all.
    static constexpr uint32_t kNoPriority = 0xFFFFFFFF;

    StunCandidate(StunCandidateOrigin origin, sdp::SdpCandidateAttributeCandidateType candidateType,
                  const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& componentIds,
                  const sdp::IceCredentials& localCredentials, const sdp::IceCredentials& remoteCredentials,
                  const std::shared_ptr<network::IEndpoint>& remoteEndpoint, uint32_t priority);

    const sdp::IceCredentials& GetCredentials(StunLocalRemoteType type) const;

    // "StunCandidate[RemoteEndpoint=..., Local IceCredentials[...], Remote ..., Priority=..., Origin=...,
    // CandidateType=...]"
    void Print(std::ostream* stream) const override;

    const StunCandidateOrigin origin;
    const sdp::SdpCandidateAttributeCandidateType candidateType;
    const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType> componentIds;
    // Only the pointer is const: the endpoint is shared with its other holders.
    const std::shared_ptr<network::IEndpoint> remoteEndpoint;
    const uint32_t priority;

private:
    const sdp::IceCredentials localCredentials_;
    const sdp::IceCredentials remoteCredentials_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
