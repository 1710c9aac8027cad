#pragma once

#include "Common/Network/ITcpSocketFactory.h"
#include "Common/Network/IUdpSocketFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The socket factories of one connection; both are the connection's server.
struct WebrtcSocketFactories {
    std::shared_ptr<network::IUdpSocketFactory> udpSocketFactory;
    std::shared_ptr<network::ITcpSocketFactory> tcpSocketFactory;
};

}  // namespace webrtc
}  // namespace tavrin
