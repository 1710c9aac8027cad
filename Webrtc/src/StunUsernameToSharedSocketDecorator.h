#pragma once

#include "AddressPairKey.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/BinaryLogger.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Stun/IStunPasswordManager.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/StunBufferedMessageReaderManager.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunServerManager.h"
#include "Webrtc/IStunUsernameToSharedSocketDecorator.h"
#include "Webrtc/ProtocolType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

// See IStunUsernameToSharedSocketDecorator. A datagram of a bound pair costs one hash look-up under
// the lock and is moved to its decorator unread. Datagrams of unbound pairs are read only when they are
// STUN; everything else from an unbound pair is dropped. At most kMaximumRoutes pairs are bound: a new
// one pushes out the least recently used. Managers are asked, and decorators reached, outside the
// lock; nothing they throw leaves TryHandleRead.
class StunUsernameToSharedSocketDecorator : public IStunUsernameToSharedSocketDecorator,
                                            public std::enable_shared_from_this<StunUsernameToSharedSocketDecorator> {
public:
    static constexpr size_t kMaximumRoutes = 1024;

    StunUsernameToSharedSocketDecorator(
        const std::shared_ptr<protocol::stun::StunBufferedMessageReaderManager>& readerManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

    std::unique_ptr<disposable::IDisposable> AddSocket(
        const std::string& username, const std::shared_ptr<network::SharedSocketDecorator>& socket) override;
    std::unique_ptr<disposable::IDisposable> AddStunUsername(
        const std::string& username, const std::shared_ptr<protocol::stun::StunConnectionManager>& connectionManager,
        const std::shared_ptr<protocol::stun::StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<protocol::stun::StunServerManager>& serverManager,
        const std::shared_ptr<const protocol::stun::IStunPasswordManager>& localPasswordManager) override;

    size_t GetRouteCount() const;
    size_t GetReaderCount() const { return readerManager_->GetReaderCount(); }

private:
    struct DataPerUsername {
        std::shared_ptr<protocol::stun::StunConnectionManager> stunConnectionManager;
        std::shared_ptr<protocol::stun::StunConnectionCandidateManager> stunConnectionCandidateManager;
        std::shared_ptr<protocol::stun::StunServerManager> stunServerManager;
        std::shared_ptr<const protocol::stun::IStunPasswordManager> localPasswordManager;
    };
    struct DataPerAddressPair {
        std::shared_ptr<network::SharedSocketDecorator> sharedSocketDecorator;
        std::string username;
        uint64_t lastUse = 0;
    };
    using Routes = std::unordered_map<std::shared_ptr<network::SenderReceiverSocketAddressPair>, DataPerAddressPair,
                                      AddressPairHash, AddressPairEqual>;
    using Registrations = std::vector<std::pair<std::string, DataPerUsername>>;

    bool TryRouteBoundPair(memory::Buffer2&& data,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    bool LearnFromStun(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    // The local user name whose STUN managers know the pair.
    bool TryGetLocalUsername(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                             std::string* username) const;
    // Whether the request names a registered local user name and carries a MESSAGE-INTEGRITY keyed
    // with its password.
    bool IsAuthenticated(const protocol::stun::parsing::StunMessage& message, const std::string& username) const;
    bool TryAssociateAddressPairToSocketDecorator(
        const std::string& username, const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        std::shared_ptr<network::SharedSocketDecorator>* socketDecorator);
    void DeregisterUsernameToSocket(const std::string& username);
    void DeregisterUsername(const std::string& username);
    // Under the lock.
    std::shared_ptr<const Registrations> MakeRegistrations() const;

    const std::shared_ptr<protocol::stun::StunBufferedMessageReaderManager> readerManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Read thread only.
    logging::BinaryLogger stunBinaryLogger_;

    mutable std::mutex mutex_;
    Routes addressPairData_;
    uint64_t uses_ = 0;
    std::unordered_map<std::string, std::shared_ptr<network::SharedSocketDecorator>> usernameToSocket_;
    std::unordered_map<const network::SharedSocketDecorator*, std::string> socketToUsername_;
    std::unordered_map<std::string, DataPerUsername> usernameData_;
    // The user names and their managers, made anew when one is added or removed, so that a datagram of
    // an unknown sender asks the managers outside the lock without copying the table.
    std::shared_ptr<const Registrations> registrations_ = std::make_shared<const Registrations>();
};

}  // namespace webrtc
}  // namespace tavrin
