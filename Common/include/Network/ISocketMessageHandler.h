#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace network {

// Handles the datagrams (or stream bytes) of one kind that a socket layer reads; runs on the socket's
// read thread.
class ISocketMessageHandler {
public:
    virtual ~ISocketMessageHandler() = default;

    // True when the bytes were taken (or buffered for later); false when they were not the handler's.
    virtual bool TryHandleRead(const std::shared_ptr<ISocketReaderWriter>& socket, memory::Buffer2&& data,
                               const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) = 0;
};

}  // namespace network
}  // namespace tavrin
