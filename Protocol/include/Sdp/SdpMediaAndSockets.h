#pragma once

#include "Common/Network/ISocketReaderWriter.h"
#include "Protocol/Sdp/SdpMediaContainer.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// A local media section with the sockets that carry it.
struct SdpMediaAndSockets {
    std::shared_ptr<SdpMediaContainer> container;
    std::vector<std::shared_ptr<network::ISocketReaderWriter>> sockets;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
