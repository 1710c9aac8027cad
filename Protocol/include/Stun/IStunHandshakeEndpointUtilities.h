#pragma once

#include "Protocol/Stun/IStunHandshakeEndpoint.h"

#include <cstddef>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {

// Printing, ordering and hashing shared by every kind of endpoint.
class IStunHandshakeEndpointUtilities {
public:
    // "LocalSocketIdAndRemoteAddress=..., Local=..., Remote=..., Priority=..., RTT=..us, Created=@..us"
    static std::ostream* Print(const IStunHandshakeEndpoint& endpoint, std::ostream* stream);
    // Address pair first (protocol, port, remote endpoint), then the presence and values of the credentials.
    static bool Less(const IStunHandshakeEndpoint& a, const IStunHandshakeEndpoint& b);
    // Consistent with Less.
    static std::size_t HashValue(const IStunHandshakeEndpoint& endpoint);
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
