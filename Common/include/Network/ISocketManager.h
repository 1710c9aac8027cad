#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading

namespace network {

// Process-wide directory of the sockets the media transport writes through, by SocketId.
class ISocketManager {
public:
    using WriteCompletionType = std::function<void(uint32_t bytesWritten)>;

    virtual ~ISocketManager() = default;

    // Registers the socket under its SocketId unless one is registered already; disposing of the
    // returned registration removes the entry for that id.
    virtual std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<ISocketReaderWriter>& socket) = 0;
    // Writes a reply to the remote end of the pair from its local end; empty when the id is unknown.
    virtual std::optional<std::shared_ptr<ISocketReaderWriter>> WriteData(
        const SocketId& socketId, const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
        memory::Buffer2&& data, WriteCompletionType&& handler) = 0;
    // Runs the function on the socket's thread.
    virtual void Dispatch(const SocketId& socketId, std::function<void()>&& function) = 0;
    virtual bool TryGetThreadSafeDispatcher(const SocketId& socketId,
                                            std::shared_ptr<threading::ThreadsafeDispatcher>* dispatcher) const = 0;
};

}  // namespace network
}  // namespace tavrin
