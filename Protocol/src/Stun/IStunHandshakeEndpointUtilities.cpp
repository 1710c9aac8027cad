#include "Protocol/Stun/IStunHandshakeEndpointUtilities.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

std::ostream* IStunHandshakeEndpointUtilities::Print(const IStunHandshakeEndpoint& endpoint, std::ostream* stream) {
    *stream << "LocalSocketIdAndRemoteAddress=" << endpoint.GetLocalSocketIdAndRemoteAddress();
    if (!endpoint.HasCredentials(StunLocalRemoteType::kLocal)) {
        *stream << ", HasCredentials=" << false;
    } else {
        *stream << ", Local=" << endpoint.GetCredentials(StunLocalRemoteType::kLocal);
    }
    if (endpoint.HasCredentials(StunLocalRemoteType::kRemote)) {
        *stream << ", Remote=" << endpoint.GetCredentials(StunLocalRemoteType::kRemote);
    }
    *stream << ", Priority=" << endpoint.GetPriority();
    const auto pingPong = endpoint.GetLastVerifiedLocallyInitiatedPingPongTime();
    if (pingPong) {
        *stream << ", RTT=" << pingPong->difference.count() << "us";
    }
    *stream << ", Created=" << Printed(endpoint.GetCreationTime());
    return stream;
}

bool IStunHandshakeEndpointUtilities::Less(const IStunHandshakeEndpoint& a, const IStunHandshakeEndpoint& b) {
    const auto& pa = a.GetLocalSocketIdAndRemoteAddress();
    const auto& pb = b.GetLocalSocketIdAndRemoteAddress();
    if (pa != pb) {
        const auto protocolA = static_cast<uint16_t>(pa.GetSocketId().GetProtocolType());
        const auto protocolB = static_cast<uint16_t>(pb.GetSocketId().GetProtocolType());
        if (protocolA != protocolB) {
            return protocolA < protocolB;
        }
        if (pa.GetSocketId().GetPort() != pb.GetSocketId().GetPort()) {
            return pa.GetSocketId().GetPort() < pb.GetSocketId().GetPort();
        }
        return *pa.GetRemoteAddress() < *pb.GetRemoteAddress();
    }
    const bool localA = a.HasCredentials(StunLocalRemoteType::kLocal);
    const bool localB = b.HasCredentials(StunLocalRemoteType::kLocal);
    if (localA != localB) {
        return !localA;
    }
    const bool remoteA = a.HasCredentials(StunLocalRemoteType::kRemote);
    const bool remoteB = b.HasCredentials(StunLocalRemoteType::kRemote);
    if (remoteA != remoteB) {
        return !remoteA;
    }
    if (localA) {
        const auto& credentialsA = a.GetCredentials(StunLocalRemoteType::kLocal);
        const auto& credentialsB = b.GetCredentials(StunLocalRemoteType::kLocal);
        if (!(credentialsA == credentialsB)) {
            return credentialsA < credentialsB;
        }
    }
    if (!remoteA) {
        return false;
    }
    const auto& credentialsA = a.GetCredentials(StunLocalRemoteType::kRemote);
    const auto& credentialsB = b.GetCredentials(StunLocalRemoteType::kRemote);
    if (credentialsA == credentialsB) {
        return false;
    }
    return credentialsA < credentialsB;
}

std::size_t IStunHandshakeEndpointUtilities::HashValue(const IStunHandshakeEndpoint& endpoint) {
    std::size_t seed = 0;
    const bool hasLocal = endpoint.HasCredentials(StunLocalRemoteType::kLocal);
    boost::hash_combine(seed, hasLocal ? 1 : 0);
    if (hasLocal) {
        boost::hash_combine(seed, sdp::hash_value(endpoint.GetCredentials(StunLocalRemoteType::kLocal)));
    }
    if (endpoint.HasCredentials(StunLocalRemoteType::kRemote)) {
        boost::hash_combine(seed, sdp::hash_value(endpoint.GetCredentials(StunLocalRemoteType::kRemote)));
    }
    boost::hash_combine(seed, endpoint.GetLocalSocketIdAndRemoteAddress().Hash());
    return seed;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
