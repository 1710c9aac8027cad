#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Event/SingleRegistrationEventHandler.h"

#include <memory>
#include <string>

namespace tavrin {
namespace memory {
class Buffer2;
}

namespace network {

// The event instances behind a socket's read, error and closed registrations.
struct SocketEventTypes {
    using ReadEvent =
        event::SingleRegistrationEventHandler<const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                              const std::shared_ptr<SenderReceiverSocketAddressPair>&>;
    using ErrorEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;
    using ClosedEvent = event::EventHandler<const std::shared_ptr<ISocket>&>;
};

}  // namespace network
}  // namespace tavrin
