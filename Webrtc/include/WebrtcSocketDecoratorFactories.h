#pragma once

#include "Common/Network/PassThroughSocketReaderWriterFactory.h"
#include "Webrtc/SharedSocketProxyFactory.h"
#include "Webrtc/StatisticsUpdatingSocketDecoratorFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
class ConnectionOrientedSocketReaderWriterFactory;
}  // namespace rtp
}  // namespace protocol

namespace webrtc {

// The factories with which a peer connection wraps its sockets, handed to every connection.
struct WebrtcSocketDecoratorFactories {
    std::shared_ptr<SharedSocketProxyFactory> sharedSocketProxyFactory;
    std::shared_ptr<StatisticsUpdatingSocketDecoratorFactory> statisticsUpdatingSocketDecoratorFactory;
    std::shared_ptr<network::PassThroughSocketReaderWriterFactory> passThroughSocketReaderWriterFactory;
    // Framed (connection-oriented) transports; may be empty: TURN over TCP gets its factory through the
    // TURN server registry.
    std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>
        connectionOrientedSocketReaderWriterFactory;
};

}  // namespace webrtc
}  // namespace tavrin
