#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Sdp/SdpMediaContainer.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

// Creates the connection-candidate managers of a connection's sockets.
class ILocalCandidateRegistry {
public:
    using SocketIdToContainers =
        std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>>;

    virtual ~ILocalCandidateRegistry() = default;

    // One manager per socket id of the map; disposing the result removes them. Throws when a socket id
    // has one already, after removing those this call made.
    virtual std::unique_ptr<disposable::IDisposable> CreateManagers(
        const SocketIdToContainers& sockets, const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
