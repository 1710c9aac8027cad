#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// The local and the remote password manager of every socket. Safe for any thread.
class StunPasswordManagersBySocketId : public std::enable_shared_from_this<StunPasswordManagersBySocketId> {
public:
    using Managers = std::unordered_map<StunLocalRemoteType, std::shared_ptr<StunPasswordManager>>;

    StunPasswordManagersBySocketId(const std::shared_ptr<const StunPasswordManagerFactory>& factory,
                                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    bool ContainsPasswordManagersForSocketId(const network::SocketId& socketId) const;
    // Disposing the result removes the socket's managers (also after a refused add).
    std::unique_ptr<disposable::IDisposable> AddPasswordManagers(const network::SocketId& socketId);
    void RemovePasswordManager(const network::SocketId& socketId);
    bool TryGetPasswordManager(const network::SocketId& socketId, StunLocalRemoteType side,
                               std::shared_ptr<StunPasswordManager>* manager) const;

private:
    static constexpr uint32_t kBucketCount = 19;

    const std::shared_ptr<const StunPasswordManagerFactory> factory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<network::SocketId, Managers> table_{kBucketCount};
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
