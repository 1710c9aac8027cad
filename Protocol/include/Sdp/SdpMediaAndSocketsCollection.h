#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaAndSockets.h"
#include "Protocol/Sdp/SdpMediaContainer.h"
#include "Protocol/Sdp/SocketReaderWriterBySocketIdEquals.h"
#include "Protocol/Sdp/SocketReaderWriterBySocketIdHash.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The local media sections of a connection with their sockets, and the sections each socket carries.
struct SdpMediaAndSocketsCollection {
    using SocketToContainersMap =
        std::unordered_map<std::shared_ptr<network::ISocketReaderWriter>,
                           std::vector<std::shared_ptr<SdpMediaContainer>>, SocketReaderWriterBySocketIdHash,
                           SocketReaderWriterBySocketIdEquals>;
    using SocketIdToContainersMap =
        std::unordered_map<network::SocketId, std::vector<std::shared_ptr<SdpMediaContainer>>>;

    // Appends an entry for the section in a new container, and indexes it under each socket in the
    // order given: a socket given twice lists the container twice.
    void Add(const std::shared_ptr<SdpMedia>& media,
             const std::vector<std::shared_ptr<network::ISocketReaderWriter>>& sockets);
    void Add(const std::shared_ptr<SdpMedia>& media, const std::shared_ptr<network::ISocketReaderWriter>& socket);
    // Removes entry `index` and every listing of its container; a socket (and its id) left with no
    // container leaves the indexes. Later entries move down by one. Throws for an index past the end.
    void Remove(std::size_t index);

    // One entry per media section, in the order of the description.
    std::vector<SdpMediaAndSockets> mediaAndSockets;
    SocketToContainersMap containersBySocket;
    SocketIdToContainersMap containersBySocketId;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
