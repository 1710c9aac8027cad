#include "Network/SocketId.h"

#include <ostream>

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace network {

size_t SocketId::Hash() const {
    size_t seed = 0;
    boost::hash_combine(seed, static_cast<uint16_t>(protocolType_));
    boost::hash_combine(seed, port_.GetValue());
    return seed;
}

void SocketId::Print(std::ostream* stream) const {
    *stream << "SocketId[type=" << protocolType_ << ", port=" << port_ << "]";
}

}  // namespace network
}  // namespace tavrin
