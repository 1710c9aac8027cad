#pragma once

#include "Common/Network/ISocketReaderWriter.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Sockets as keys hash by their socket id; an empty pointer hashes to 0.
struct SocketReaderWriterBySocketIdHash {
    std::size_t operator()(const std::shared_ptr<network::ISocketReaderWriter>& socket) const {
        return socket ? socket->GetSocketId().Hash() : 0;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
