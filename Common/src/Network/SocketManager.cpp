#include "Network/SocketManager.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

namespace tavrin {
namespace network {

SocketManager::SocketManager(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
                             const std::shared_ptr<logging::Logger>& logger)
    : disposableFactory_(disposableFactory),
      dispatcherFactory_(dispatcherFactory),
      logger_(logger),
      sockets_(kBucketCount) {}

std::unique_ptr<disposable::IDisposable> SocketManager::AddSocket(const std::shared_ptr<ISocketReaderWriter>& socket) {
    // An id registered already keeps its socket.
    sockets_.Insert(socket->GetSocketId(), socket);
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self = std::move(self), socket] { self->RemoveSocket(socket); });
}

void SocketManager::RemoveSocket(const std::shared_ptr<ISocketReaderWriter>& socket) {
    // Only its own entry: a socket refused for an id in use must not take the other socket's away.
    sockets_.RemoveMappingIf(socket->GetSocketId(), [&socket](const std::shared_ptr<ISocketReaderWriter>* mapped) {
        return *mapped == socket;
    });
}

std::shared_ptr<ISocketReaderWriter> SocketManager::Find(const SocketId& socketId) const {
    return sockets_.ValueFor(socketId, nullptr);
}

std::optional<std::shared_ptr<ISocketReaderWriter>> SocketManager::WriteData(
    const SocketId& socketId, const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
    memory::Buffer2&& data, WriteCompletionType&& handler) {
    const std::shared_ptr<ISocketReaderWriter> socket = Find(socketId);
    if (!socket) {
        TAVRIN_LOG(logger_, Warn) << "Trying to send data to address pair [" << *addressPair << "] using socket id ["
                                  << socketId << "], but the socket isn't in our map. Something is wrong.";
        return std::nullopt;
    }
    ISocketReaderWriter::WriteHandlerType completion;
    if (handler) {
        completion = [handler = std::move(handler)](int, const std::string&, uint64_t bytesWritten,
                                                    const std::shared_ptr<const ISocketReaderWriter>&,
                                                    const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) {
            handler(static_cast<uint32_t>(bytesWritten));
        };
    }
    const auto& remote = addressPair->GetRemoteEndpoint();
    socket->WriteData(addressPair->GetLocalEndpoint()->GetIpAddress(), remote->GetIpAddress(), remote->GetPort(),
                      std::move(data), std::move(completion));
    return socket;
}

void SocketManager::Dispatch(const SocketId& socketId, std::function<void()>&& function) {
    const std::shared_ptr<ISocketReaderWriter> socket = Find(socketId);
    if (!socket) {
        TAVRIN_LOG(logger_, Warn) << "Trying to dispatch method using socket id [" << socketId
                                  << "], but the socket isn't in our map. Something is wrong.";
        return;
    }
    socket->Dispatch(
        std::move(function),
        "virtual void tavrin::network::SocketManager::Dispatch(const SocketId &, std::function<void ()> &&)");
}

bool SocketManager::TryGetThreadSafeDispatcher(const SocketId& socketId,
                                               std::shared_ptr<threading::ThreadsafeDispatcher>* dispatcher) const {
    const std::shared_ptr<ISocketReaderWriter> socket = Find(socketId);
    *dispatcher =
        socket ? dispatcherFactory_->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(socket)) : nullptr;
    return static_cast<bool>(*dispatcher);
}

}  // namespace network
}  // namespace tavrin
