#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Sdp/SdpMediaAndSockets.h"
#include "Protocol/Sdp/SdpMediaContainer.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Sockets as keys, hashed and compared by their socket id; an empty pointer equals only an empty one.
struct SocketReaderWriterBySocketIdHash {
    std::size_t operator()(const std::shared_ptr<network::ISocketReaderWriter>& socket) const {
        return socket ? socket->GetSocketId().Hash() : 0;
    }
};

struct SocketReaderWriterBySocketIdEquals {
    bool operator()(const std::shared_ptr<network::ISocketReaderWriter>& left,
                    const std::shared_ptr<network::ISocketReaderWriter>& right) const {
        if (!left || !right) {
            return !left && !right;
        }
        return left->GetSocketId() == right->GetSocketId();
    }
};

// The local media sections of a connection with their sockets, and the sections each socket carries.
struct SdpMediaAndSocketsCollection {
    using SocketToContainersMap =
        std::unordered_map<std::shared_ptr<network::ISocketReaderWriter>,
                           std::vector<std::shared_ptr<SdpMediaContainer>>, SocketReaderWriterBySocketIdHash,
                           SocketReaderWriterBySocketIdEquals>;
    using SocketIdToContainersMap =
        std::unordered_map<network::SocketId, std::vector<std::shared_ptr<SdpMediaContainer>>>;

    // One entry per media section, in the order of the description.
    std::vector<SdpMediaAndSockets> mediaAndSockets;
    SocketToContainersMap containersBySocket;
    SocketIdToContainersMap containersBySocketId;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
