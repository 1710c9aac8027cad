#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Network/ISocketManager.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class IDispatcherFactory;
}

namespace network {

// The process-wide directory of sockets by SocketId. Each registration keeps its socket alive
// until its disposable is disposed of; the sockets' own calls are made outside the table's locks.
class SocketManager : public ISocketManager, public std::enable_shared_from_this<SocketManager> {
public:
    static constexpr uint32_t kBucketCount = 19;

    SocketManager(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                  const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
                  const std::shared_ptr<logging::Logger>& logger);

    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<ISocketReaderWriter>& socket) override;
    std::optional<std::shared_ptr<ISocketReaderWriter>> WriteData(
        const SocketId& socketId, const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
        memory::Buffer2&& data, WriteCompletionType&& handler) override;
    void Dispatch(const SocketId& socketId, std::function<void()>&& function) override;
    bool TryGetThreadSafeDispatcher(const SocketId& socketId,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>* dispatcher) const override;

private:
    void RemoveSocket(const std::shared_ptr<ISocketReaderWriter>& socket);
    std::shared_ptr<ISocketReaderWriter> Find(const SocketId& socketId) const;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    container::ThreadsafeLookupTable<SocketId, std::shared_ptr<ISocketReaderWriter>> sockets_;
};

}  // namespace network
}  // namespace tavrin
