#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaContainer.h"
#include "Protocol/Sdp/SocketReaderWriterBySocketIdEquals.h"
#include "Protocol/Sdp/SocketReaderWriterBySocketIdHash.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// A local media section with the sockets that carry it.
struct SdpMediaAndSockets {
    using Sockets = std::vector<std::shared_ptr<network::ISocketReaderWriter>>;
    using SocketToContainerMap =
        std::unordered_map<std::shared_ptr<network::ISocketReaderWriter>, std::shared_ptr<SdpMediaContainer>,
                           SocketReaderWriterBySocketIdHash, SocketReaderWriterBySocketIdEquals>;

    // The section in a new container of its own.
    SdpMediaAndSockets(std::shared_ptr<SdpMedia> media, const Sockets& sockets);
    // The section in a container that other entries may share.
    SdpMediaAndSockets(std::shared_ptr<SdpMediaContainer> container, const Sockets& sockets);

    std::shared_ptr<SdpMediaContainer> container;
    // In the order given, duplicates kept.
    Sockets sockets;
    // Every socket of `sockets` to `container`: one entry per socket id.
    SocketToContainerMap containerBySocket;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
