#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/IIoServiceBasedObject.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/IDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace memory {
class Buffer2;
}  // namespace memory

namespace network {

// What every socket layer offers: write data, deliver what is read to one listener, know its
// local endpoint. A socket is also the dispatcher of its own thread (a strand for the plain
// sockets), so work can be run where its completions run.
class ISocketReaderWriter : public virtual threading::IDispatcher, public virtual environment::IIoServiceBasedObject {
public:
    // Called at most once per write: error value (0 on success), its message, bytes written, the
    // socket that performed the write, the destination and the data handed back. A write that
    // cannot be sent (closed socket, send failure, full queue) calls it with the error; a write
    // lost by network emulation counts as sent onto a lossy network and never calls it.
    using WriteHandlerType =
        std::function<void(int errorCode, const std::string& errorMessage, uint64_t bytesWritten,
                           const std::shared_ptr<const ISocketReaderWriter>& socket,
                           const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data)>;

    // The read listener: the socket it was registered on, the data (handed over) and the pair of
    // remote sender and local receiver. Returns false once its target is gone, which removes it.
    using ReadListenerType =
        std::function<bool(const std::shared_ptr<ISocketReaderWriter>& socket, memory::Buffer2&& data,
                           const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair)>;

    ~ISocketReaderWriter() override = default;

    virtual std::shared_ptr<IEndpoint> GetLocalEndpoint() const = 0;
    // Protocol and local port; fixed for the socket's life.
    virtual const SocketId& GetSocketId() const = 0;
    virtual bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const = 0;
    // One datagram (UDP) or stream data (TCP). The source address is passed on by decorators; the
    // UDP socket ignores it and the TCP socket refuses a call that gives one.
    virtual void WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                           const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                           WriteHandlerType&& handler) = 0;
    // A write that nobody waits for, made on the calling thread when the datagram can go out at once
    // behind every earlier write: true when the socket took it (a failure is reported as WriteData
    // reports it) and the data has moved out; false, with the data untouched, when it would have to
    // wait (a full send buffer, earlier writes still pending) or the socket writes only through
    // WriteData. A caller that gets false writes through WriteData instead.
    virtual bool TryWriteDataAtOnce(const std::optional<std::shared_ptr<IpAddress>>& /*sourceAddress*/,
                                    const std::shared_ptr<IpAddress>& /*address*/, Port /*port*/,
                                    memory::Buffer2& /*data*/) {
        return false;
    }
    // Keeps a registration for as long as the socket needs it (each layer says how long).
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
    // At most one listener; a second registration is refused and gets a disposable that does nothing.
    virtual std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) = 0;
};

}  // namespace network
}  // namespace tavrin
