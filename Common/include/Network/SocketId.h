#pragma once

#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/System/IPrintable.h"

#include <cstddef>
#include <functional>

namespace tavrin {
namespace network {

// Identity of a local socket: its protocol and local port. Registries of sockets key by it.
class SocketId : public system::IPrintable {
public:
    SocketId(ProtocolType protocolType, Port port) : protocolType_(protocolType), port_(port) {}

    ProtocolType GetProtocolType() const { return protocolType_; }
    Port GetPort() const { return port_; }

    bool operator==(const SocketId& other) const {
        return protocolType_ == other.protocolType_ && port_ == other.port_;
    }
    bool operator!=(const SocketId& other) const { return !(*this == other); }

    size_t Hash() const;

    // "SocketId[type=udp, port=5000]"
    void Print(std::ostream* stream) const override;

private:
    ProtocolType protocolType_;
    Port port_;
};

}  // namespace network
}  // namespace tavrin

template <>
struct std::hash<tavrin::network::SocketId> {
    size_t operator()(const tavrin::network::SocketId& socketId) const noexcept { return socketId.Hash(); }
};
