#include "Protocol/Sdp/SdpMediaAndSockets.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpMediaAndSockets::SdpMediaAndSockets(std::shared_ptr<SdpMedia> media, const Sockets& sockets)
    : SdpMediaAndSockets(std::make_shared<SdpMediaContainer>(SdpMediaContainer{std::move(media)}), sockets) {}

SdpMediaAndSockets::SdpMediaAndSockets(std::shared_ptr<SdpMediaContainer> container, const Sockets& sockets)
    : container(std::move(container)), sockets(sockets) {
    containerBySocket.reserve(sockets.size());
    for (const auto& socket : sockets) {
        containerBySocket.emplace(socket, this->container);
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
