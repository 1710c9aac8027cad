#pragma once

#include "Common/Network/ISocketReaderWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace network {

// A socket with a life cycle: open/close, a read loop and error and closed events.
class ISocket : public ISocketReaderWriter {
public:
    using WriteMultipleHandlerType = std::function<void(
        int errorCode, const std::string& errorMessage, uint64_t bytesWritten, const std::shared_ptr<ISocket>& socket,
        const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers)>;
    // True when the call stopped an active read loop on an open socket.
    using StopReadingHandlerType = std::function<void(bool stopped, const std::shared_ptr<ISocket>& socket)>;
    using ErrorListenerType = std::function<bool(const int& errorCode, const std::string& errorMessage,
                                                 const std::shared_ptr<ISocket>& socket)>;
    using ClosedListenerType = std::function<bool(const std::shared_ptr<ISocket>& socket)>;

    ~ISocket() override = default;

    // Undoes Close as far as the socket can (only the UDP socket reopens).
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void StartReading() = 0;
    virtual void StopReading(const StopReadingHandlerType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) = 0;
    // All buffers leave together: one datagram for UDP.
    virtual void WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                   std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) = 0;
};

}  // namespace network
}  // namespace tavrin
