#pragma once

#include "Common/Environment/IIoServiceBasedObject.h"
#include "Common/Network/ISocket.h"
#include "Common/Threading/IDispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {
template <typename T>
class IPromise;
}  // namespace threading

namespace network {

// One real UDP socket shared by several peer connections, each through a SharedSocketDecorator
// of its own that names itself by its key. The proxy counts the sharers and closes the real
// socket when the last share ends.
class ISharedSocketProxy : public virtual threading::IDispatcher, public virtual environment::IIoServiceBasedObject {
public:
    // The decorator's own address; identifies a sharer and is never dereferenced.
    using SharedSocketDecoratorKey = const void*;
    using ErrorListenerType = std::function<bool(const int& errorCode, const std::string& errorMessage)>;
    using ClosedListenerType = std::function<bool()>;

    ~ISharedSocketProxy() override = default;

    // Resolves the promise once it is safe to consider the sharer gone: at once while sharers
    // remain, otherwise after the real socket is destroyed.
    virtual void ResolveDestructionPromise(SharedSocketDecoratorKey key,
                                           const std::shared_ptr<threading::IPromise<void>>& promise) const = 0;
    virtual const SocketId& GetSocketId() const = 0;
    virtual void Open(SharedSocketDecoratorKey key) = 0;
    // Ends one sharer's share.
    virtual void Close(SharedSocketDecoratorKey key) = 0;
    virtual bool IsOpen() const = 0;
    virtual void StartReading(SharedSocketDecoratorKey key) = 0;
    virtual void StopReading(SharedSocketDecoratorKey key, const ISocket::StopReadingHandlerType& handler) = 0;
    virtual std::shared_ptr<IEndpoint> GetLocalEndpoint() const = 0;
    virtual bool CanSendToAddress(const std::shared_ptr<IpAddress>& address) const = 0;
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) = 0;
    virtual void WriteData(SharedSocketDecoratorKey key, const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                           const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                           ISocketReaderWriter::WriteHandlerType&& handler) = 0;
    virtual void WriteMultipleData(SharedSocketDecoratorKey key, const std::shared_ptr<IpAddress>& address, Port port,
                                   std::vector<memory::Buffer2>&& buffers,
                                   ISocket::WriteMultipleHandlerType&& handler) = 0;
};

}  // namespace network
}  // namespace tavrin
