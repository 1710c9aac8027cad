#pragma once

#include "Common/Network/UdpSocketOptions.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace environment {
class IoService;
}
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace memory {
class BufferFactory;
}
namespace threading {
class StrandFactory;
}

namespace network {

class ISocket;

// Builds plain UDP sockets, each with a strand and a handler-allocation block of its own.
class UdpSocketFactory {
public:
    // Sockets are always read by one reader: any other read concurrency is refused (TavrinException).
    UdpSocketFactory(const std::optional<uint64_t>& readConcurrencyMax,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                     const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
                         singleRegistrationEventHandlerFactory);

    // An open socket bound to the local endpoint (port 0: the system chooses), not reading. The
    // read buffer size defaults to 1500 bytes. Throws what the socket's construction throws.
    std::shared_ptr<ISocket> CreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                                             const boost::asio::ip::udp::endpoint& localEndpoint,
                                             const UdpSocketOptions& options,
                                             const std::optional<uint64_t>& readBufferSize) const;

private:
    const uint64_t readConcurrencyMax_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const threading::StrandFactory> strandFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
