#pragma once

#include "Common/Network/IEndpoint.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Common/System/IPrintable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace network {

// The identity of an ICE path seen from one local socket: the socket (protocol and port) and the remote
// address. The local IP address plays no part, so one socket bound to several addresses keeps one key
// per remote address.
class LocalSocketIdAndRemoteAddress : public system::IPrintable {
public:
    LocalSocketIdAndRemoteAddress(const SocketId& socketId, const std::shared_ptr<IEndpoint>& remoteAddress)
        : socketId_(socketId), remoteAddress_(remoteAddress) {}

    // The receiver's protocol and port, and the sender.
    static LocalSocketIdAndRemoteAddress FromPair(const SenderReceiverSocketAddressPair& pair);

    const SocketId& GetSocketId() const { return socketId_; }
    const std::shared_ptr<IEndpoint>& GetRemoteAddress() const { return remoteAddress_; }

    bool operator==(const LocalSocketIdAndRemoteAddress& other) const {
        return socketId_ == other.socketId_ && *remoteAddress_ == *other.remoteAddress_;
    }
    bool operator!=(const LocalSocketIdAndRemoteAddress& other) const { return !(*this == other); }

    size_t Hash() const;

    // "SocketId[type=udp, port=5000]<->" and the remote endpoint.
    void Print(std::ostream* stream) const override;

private:
    SocketId socketId_;
    std::shared_ptr<IEndpoint> remoteAddress_;
};

// Hash of an endpoint consistent with IEndpoint::operator==.
size_t HashEndpoint(const IEndpoint& endpoint);

// "[udp]:50000": the short text of a local socket.
std::string GetCompactName(const SocketId& socketId);

}  // namespace network
}  // namespace tavrin

template <>
struct std::hash<tavrin::network::LocalSocketIdAndRemoteAddress> {
    size_t operator()(const tavrin::network::LocalSocketIdAndRemoteAddress& key) const noexcept { return key.Hash(); }
};
