#pragma once

#include "Protocol/Sdp/ConnectionInformation.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpMediaAndCandidates.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Turns the candidates a remote description announces into connection information for ICE.
class IConnectionCandidateParser {
public:
    virtual ~IConnectionCandidateParser() = default;

    // Appends every active section with its candidates and the section's credentials. False at the
    // first candidate that cannot be made (an address that is not an IP address); the sections
    // before it stay appended.
    virtual bool TryGetConnectionCandidates(const std::shared_ptr<Sdp>& sdp,
                                            std::vector<SdpMediaAndCandidates>* out) const = 0;
    // One candidate; an RTP candidate of a section with rtcp-mux also serves RTCP.
    virtual boost::optional<ConnectionInformation> TryCreateConnectionCandidate(
        IceCredentials&& credentials, const std::shared_ptr<SdpCandidateAttributeValue>& candidate,
        bool rtcpMux) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
