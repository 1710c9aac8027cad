#include "Common/Network/LocalSocketIdAndRemoteAddress.h"

#include <functional>
#include <ostream>
#include <sstream>

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace network {

LocalSocketIdAndRemoteAddress LocalSocketIdAndRemoteAddress::FromPair(const SenderReceiverSocketAddressPair& pair) {
    const auto& local = pair.GetLocalEndpoint();
    return LocalSocketIdAndRemoteAddress(SocketId(local->GetProtocol(), local->GetPort()), pair.GetRemoteEndpoint());
}

size_t LocalSocketIdAndRemoteAddress::Hash() const {
    size_t seed = 17;
    boost::hash_combine(seed, socketId_.Hash());
    boost::hash_combine(seed, HashEndpoint(*remoteAddress_));
    return seed;
}

void LocalSocketIdAndRemoteAddress::Print(std::ostream* stream) const {
    *stream << socketId_ << "<->" << *remoteAddress_;
}

size_t HashEndpoint(const IEndpoint& endpoint) {
    size_t seed = 0;
    boost::hash_combine(seed, std::hash<boost::asio::ip::address>()(endpoint.GetIpAddress()->GetAddress()));
    boost::hash_combine(seed, endpoint.GetPort().GetValue());
    boost::hash_combine(seed, static_cast<uint16_t>(endpoint.GetProtocol()));
    return seed;
}

std::string GetCompactName(const SocketId& socketId) {
    std::ostringstream stream;
    stream << "[" << socketId.GetProtocolType() << "]:" << socketId.GetPort();
    return stream.str();
}

}  // namespace network
}  // namespace tavrin
