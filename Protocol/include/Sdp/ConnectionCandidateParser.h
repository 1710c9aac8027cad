#pragma once

#include "Common/Network/IEndpointFactory.h"
#include "Common/Network/IIpAddressFactory.h"
#include "Protocol/Sdp/IConnectionCandidateParser.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// One per SDK context; stateless apart from its two factories, so any thread may use it. Logs
// nothing: callers decide what to report.
class ConnectionCandidateParser final : public IConnectionCandidateParser {
public:
    ConnectionCandidateParser(std::shared_ptr<network::IIpAddressFactory> ipAddressFactory,
                              std::shared_ptr<network::IEndpointFactory> endpointFactory);

    bool TryGetConnectionCandidates(const std::shared_ptr<Sdp>& sdp,
                                    std::vector<SdpMediaAndCandidates>* out) const override;
    boost::optional<ConnectionInformation> TryCreateConnectionCandidate(
        IceCredentials&& credentials, const std::shared_ptr<SdpCandidateAttributeValue>& candidate,
        bool rtcpMux) const override;

private:
    const std::shared_ptr<network::IIpAddressFactory> ipAddressFactory_;
    const std::shared_ptr<network::IEndpointFactory> endpointFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
