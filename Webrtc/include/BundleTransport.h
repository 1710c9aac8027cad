#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"

#include <memory>
#include <set>
#include <string>

namespace tavrin {
namespace webrtc {

// The sections of a BUNDLE group share the transport of the group's tagged section, its first (RFC 8843).
// Once the group is negotiated, the transports that the peer offered for its other sections are gone,
// so their candidates must not be checked or used.
class BundleTransport {
public:
    // The mids of the remote sections that a BUNDLE group of `remote` moves onto its tagged section's
    // transport, where our sections of both mids are carried by the same sockets.
    static std::set<std::string> BundledAwayMids(const std::shared_ptr<protocol::sdp::Sdp>& remote,
                                                 const protocol::sdp::SdpMediaAndSocketsCollection& local);
};

}  // namespace webrtc
}  // namespace tavrin
