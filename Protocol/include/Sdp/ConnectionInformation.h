#pragma once

#include "Common/Network/IEndpoint.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace sdp {

// One remote candidate connection as ICE checks it: the remote credentials, the candidate's
// endpoint, priority and type, and the ICE components it serves. Immutable.
class ConnectionInformation {
public:
    using ComponentIds = std::unordered_set<SdpCandidateAttributeComponentIdType>;

    ConnectionInformation(IceCredentials&& credentials, const std::shared_ptr<network::IEndpoint>& endpoint,
                          unsigned int priority, SdpCandidateAttributeCandidateType candidateType,
                          const ComponentIds& componentIds)
        : credentials_(std::move(credentials)),
          endpoint_(endpoint),
          priority_(priority),
          candidateType_(candidateType),
          componentIds_(componentIds) {}

    // Moving copies every member, so a moved-from value stays whole.
    ConnectionInformation(const ConnectionInformation&) = default;
    ConnectionInformation(ConnectionInformation&& other)
        : ConnectionInformation(static_cast<const ConnectionInformation&>(other)) {}

    const IceCredentials& GetCredentials() const { return credentials_; }
    const std::shared_ptr<network::IEndpoint>& GetEndpoint() const { return endpoint_; }
    uint32_t GetPriority() const { return priority_; }
    SdpCandidateAttributeCandidateType GetCandidateType() const { return candidateType_; }
    const ComponentIds& GetComponentIds() const { return componentIds_; }

    // Credentials, then endpoint, then component ids (fewer first; sets of one size by the last id, in
    // ascending order, that the other lacks against the other's id at its place). Priority and type
    // take no part: connections that differ only in them are equivalent.
    bool operator<(const ConnectionInformation& other) const;

private:
    const IceCredentials credentials_;
    const std::shared_ptr<network::IEndpoint> endpoint_;
    const uint32_t priority_;
    const SdpCandidateAttributeCandidateType candidateType_;
    const ComponentIds componentIds_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
