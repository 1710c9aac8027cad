#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace network {

// One received datagram on its way from a socket's I/O thread to the thread that delivers it.
// Moved, never copied.
struct SocketReadDataStruct {
    // Refuses an empty buffer (TavrinException "Buffer size must be greater than 0!").
    SocketReadDataStruct(std::shared_ptr<const ISocketReaderWriter> socket,
                         std::shared_ptr<SenderReceiverSocketAddressPair> addressPair, memory::Buffer2&& data);
    SocketReadDataStruct(SocketReadDataStruct&&) noexcept = default;
    SocketReadDataStruct& operator=(SocketReadDataStruct&&) noexcept = default;
    SocketReadDataStruct(const SocketReadDataStruct&) = delete;
    SocketReadDataStruct& operator=(const SocketReadDataStruct&) = delete;

    // The layer that reports the datagram to its read listener.
    std::shared_ptr<const ISocketReaderWriter> Socket;
    std::shared_ptr<SenderReceiverSocketAddressPair> AddressPair;
    memory::Buffer2 Data;
};

}  // namespace network
}  // namespace tavrin
