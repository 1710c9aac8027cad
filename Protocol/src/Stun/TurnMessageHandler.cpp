#include "Stun/TurnMessageHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Network/IpAddress.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Stun/TurnAllocateHandler.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAllocationFactory.h"
#include "Stun/TurnAllocationManager.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnConnectionFactory.h"
#include "Stun/TurnConnectionManager.h"
#include "Stun/TurnCreatePermissionHandler.h"
#include "Stun/TurnDataHandler.h"
#include "Stun/TurnDataIndicationReader.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionFactory.h"
#include "Stun/TurnPermissionLookupKey.h"
#include "Stun/TurnPermissionManager.h"
#include "Stun/TurnRefreshHandler.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

bool IsTurnMethod(parsing::StunMessageMethod method) {
    return method == parsing::StunMessageMethod::kAllocate || method == parsing::StunMessageMethod::kRefresh ||
           method == parsing::StunMessageMethod::kData || method == parsing::StunMessageMethod::kCreatePermission;
}

std::string MessageSuffix(const parsing::StunMessage* message) {
    if (message == nullptr) {
        return {};
    }
    std::ostringstream stream;
    stream << ", given stun message [" << *message << "]";
    return stream.str();
}

parsing::StunMappedAddress ToMappedAddress(const network::IpAddressPortPair& peer) {
    parsing::StunMappedAddress mapped;
    mapped.port = peer.GetPort().GetValue();
    const auto& address = peer.GetIpAddress()->GetAddress();
    if (address.is_v4()) {
        mapped.family = parsing::StunMappedAddressFamilyType::kIpV4;
        mapped.address.ipV4 = address.to_v4().to_uint();
    } else {
        mapped.family = parsing::StunMappedAddressFamilyType::kIpV6;
        const auto bytes = address.to_v6().to_bytes();
        std::copy(bytes.begin(), bytes.end(), mapped.address.ipV6.begin());
    }
    return mapped;
}

bool SameAddress(const parsing::StunMappedAddress& a, const parsing::StunMappedAddress& b) {
    if (a.family != b.family || a.port != b.port) {
        return false;
    }
    return a.family == parsing::StunMappedAddressFamilyType::kIpV4 ? a.address.ipV4 == b.address.ipV4
                                                                   : a.address.ipV6 == b.address.ipV6;
}

// The relayed and mapped addresses of a granted allocation; absent before its first grant.
struct AllocationAddresses {
    boost::optional<parsing::StunMappedAddress> relayed;
    boost::optional<parsing::StunMappedAddress> mapped;
};

AllocationAddresses AddressesOf(const TurnAllocation& allocation) {
    AllocationAddresses addresses;
    if (allocation.GetRelayedAddress() && *allocation.GetRelayedAddress() != nullptr) {
        addresses.relayed = (*allocation.GetRelayedAddress())->GetMappedAddress();
    }
    if (allocation.GetMappedAddress() && *allocation.GetMappedAddress() != nullptr) {
        addresses.mapped = (*allocation.GetMappedAddress())->GetMappedAddress();
    }
    return addresses;
}

bool Same(const boost::optional<parsing::StunMappedAddress>& a, const boost::optional<parsing::StunMappedAddress>& b) {
    return a.has_value() == b.has_value() && (!a || SameAddress(*a, *b));
}

}  // namespace

TurnMessageHandler::TurnMessageHandler(const std::shared_ptr<TurnAllocateHandler>& allocateHandler,
                                       const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
                                       const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
                                       const std::shared_ptr<TurnDataHandler>& dataHandler,
                                       const std::shared_ptr<const TurnConnectionFactory>& connectionFactory,
                                       const std::shared_ptr<TurnConnectionManager>& connectionManager,
                                       const std::shared_ptr<const TurnAllocationFactory>& allocationFactory,
                                       const std::shared_ptr<TurnAllocationManager>& allocationManager,
                                       const std::shared_ptr<const TurnPermissionFactory>& permissionFactory,
                                       const std::shared_ptr<TurnPermissionManager>& permissionManager,
                                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<logging::Logger>& logger)
    : allocateHandler_(allocateHandler),
      refreshHandler_(refreshHandler),
      createPermissionHandler_(createPermissionHandler),
      dataHandler_(dataHandler),
      connectionFactory_(connectionFactory),
      connectionManager_(connectionManager),
      allocationFactory_(allocationFactory),
      allocationManager_(allocationManager),
      permissionFactory_(permissionFactory),
      permissionManager_(permissionManager),
      disposableFactory_(disposableFactory),
      logger_(logger),
      allocationAddressesChangedEvent_(eventHandlerFactory->CreateEventHandler<AllocationEvent>()) {
    // The server lost the allocation: allocate again on the same connection (its realm and nonce
    // still serve), which installs the permissions again on success.
    const std::weak_ptr<TurnAllocateHandler> weakAllocateHandler = allocateHandler_;
    disposables_.AddDisposable(refreshHandler_->GetAllocationLostEvent()->AddListener(
        [weakAllocateHandler](const std::shared_ptr<TurnAllocation>& allocation,
                              const std::shared_ptr<network::ISocketReaderWriter>& socket) {
            const auto allocateHandler = weakAllocateHandler.lock();
            if (allocateHandler == nullptr) {
                return false;
            }
            allocateHandler->SendAllocateRequest(allocation, socket);
            return true;
        },
        "TurnMessageHandler allocates again"));
}

bool TurnMessageHandler::TryHandleMessage(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    if (!IsTurnMethod(message->GetMessageMethod())) {
        TAVRIN_DEBUG_ASSERT(false, "Message [" << *message << "] should never reach here");
        return false;
    }
    if (socket->RunningInThisThread()) {
        return HandleOnDispatcher(message, socket, addressPair);
    }
    // The transactions of a socket are confined to its dispatcher.
    const std::weak_ptr<TurnMessageHandler> weakSelf = shared_from_this();
    socket->Dispatch(
        [weakSelf, message, socket, addressPair] {
            if (const auto self = weakSelf.lock()) {
                self->HandleOnDispatcher(message, socket, addressPair);
            }
        },
        "bool tavrin::protocol::stun::TurnMessageHandler::TryHandleMessage(...)");
    return true;
}

bool TurnMessageHandler::TryHandleDataIndication(
    const memory::Buffer2& datagram, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    if (!socket->RunningInThisThread()) {
        return false;
    }
    parsing::StunMappedAddress peer;
    memory::Buffer2 data;
    if (!TurnDataIndicationReader::TryRead(datagram, &peer, &data)) {
        return false;
    }
    // Every miss goes the usual way, which reports it.
    std::shared_ptr<TurnConnection> connection;
    std::shared_ptr<TurnAllocation> allocation;
    std::shared_ptr<TurnPermission> permission;
    if (!connectionManager_->TryGetTurnConnection(*addressPair, &connection) ||
        !allocationManager_->TryGetTurnAllocation(connection, &allocation) ||
        !permissionManager_->TryFindTurnPermission(TurnPermissionLookupKey(allocation, peer), &permission)) {
        return false;
    }
    dataHandler_->HandleDataIndication(peer, std::move(data), permission, socket);
    return true;
}

bool TurnMessageHandler::HandleOnDispatcher(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    std::shared_ptr<TurnConnection> connection;
    if (!TryGetTurnConnection(*addressPair, message.get(), &connection)) {
        return false;
    }
    std::shared_ptr<TurnAllocation> allocation;
    if (!TryGetTurnAllocation(connection, message.get(), &allocation)) {
        return false;
    }
    switch (message->GetMessageMethod()) {
        case parsing::StunMessageMethod::kAllocate: {
            // The permissions of an allocation made again; those its success creates are sent anyway.
            const bool wasGranted = allocation->GetState() == TurnRequestState::Granted;
            const auto permissions = wasGranted ? std::vector<std::shared_ptr<TurnPermission>>()
                                                : permissionManager_->GetTurnPermissions(*allocation);
            const auto before = AddressesOf(*allocation);
            const bool handled = allocateHandler_->HandleMessage(message, allocation, socket);
            if (handled && !wasGranted && allocation->GetState() == TurnRequestState::Granted) {
                const auto after = AddressesOf(*allocation);
                // Only an allocation granted before had addresses: this is a grant again.
                if (before.relayed && (!Same(before.relayed, after.relayed) || !Same(before.mapped, after.mapped))) {
                    allocationAddressesChangedEvent_->Trigger(allocation);
                }
                InstallPermissionsAgain(permissions, socket);
            }
            return true;
        }
        case parsing::StunMessageMethod::kRefresh:
            refreshHandler_->HandleMessage(message, allocation, socket);
            return true;
        case parsing::StunMessageMethod::kData: {
            std::shared_ptr<parsing::TurnXorPeerAddressAttribute> peer;
            if (!TryGetXorPeerAddressFromStunMessage(*message, &peer)) {
                return false;
            }
            std::shared_ptr<TurnPermission> permission;
            if (!TryGetTurnPermission(allocation, *message, *message, &permission)) {
                return false;
            }
            dataHandler_->HandleMessage(message, permission, socket);
            return true;
        }
        case parsing::StunMessageMethod::kCreatePermission: {
            std::shared_ptr<TurnPermission> permission;
            std::shared_ptr<parsing::StunMessage> request;
            if (!createPermissionHandler_->TryMatchResponseMessageToRequest(*message, &permission, &request)) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                    << "Unable to find a matching request for message [" << *message << "]";
                return false;
            }
            std::shared_ptr<TurnPermission> registered;
            if (!TryGetTurnPermission(allocation, *message, *request, &registered) || registered != permission) {
                // Released while its request was out.
                return false;
            }
            createPermissionHandler_->HandleMessage(message, permission, socket);
            if (permission->GetState() == TurnRequestState::Granted && !permission->GetCreatedAnnounced()) {
                permission->SetCreatedAnnounced(true);
                permissionManager_->GetPermissionCreatedEvent()->Trigger(permission);
            }
            return true;
        }
        default:
            return false;
    }
}

void TurnMessageHandler::InstallPermissionsAgain(const std::vector<std::shared_ptr<TurnPermission>>& permissions,
                                                 const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    for (const auto& permission : permissions) {
        createPermissionHandler_->SendCreatePermissionRequest(permission, socket);
    }
}

void TurnMessageHandler::InitiateTurnAllocation(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const sdp::IceCredentials& credentials, std::unique_ptr<disposable::IDisposable>* registration) {
    auto list = std::make_unique<disposable::DisposableList>();
    const auto connection = connectionFactory_->CreateTurnConnection(credentials, socket->GetSocketId(), addressPair);
    std::unique_ptr<disposable::IDisposable> connectionRegistration;
    if (!connectionManager_->TryRegisterTurnConnection(connection, &connectionRegistration)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register Turn Connection [" << *connection << "]");
    }
    list->AddDisposable(std::move(connectionRegistration));
    const auto allocation = allocationFactory_->CreateTurnAllocation(connection, parsing::ProtocolType::kUdp);
    std::unique_ptr<disposable::IDisposable> allocationRegistration;
    if (!allocationManager_->TryRegisterTurnAllocation(allocation, &allocationRegistration)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register Turn Allocation [" << *allocation << "]");
    }
    list->AddDisposable(std::move(allocationRegistration));
    // Ends first: the server releases the relay at once instead of keeping it to its lifetime's end.
    const std::weak_ptr<TurnRefreshHandler> weakRefreshHandler = refreshHandler_;
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket;
    list->AddDisposable(disposableFactory_->CreateAnyDisposable([weakRefreshHandler, weakSocket, allocation] {
        const auto socket = weakSocket.lock();
        if (socket == nullptr) {
            return;
        }
        socket->Dispatch(
            [weakRefreshHandler, socket, allocation] {
                if (const auto refreshHandler = weakRefreshHandler.lock()) {
                    refreshHandler->SendDeallocateRequest(allocation, socket);
                }
                allocation->SetState(TurnRequestState::Unset);
            },
            "void tavrin::protocol::stun::TurnRefreshHandler::SendDeallocateRequest(...)");
    }));
    allocateHandler_->SendAllocateRequest(allocation, socket);
    *registration = std::move(list);
}

void TurnMessageHandler::InitiateTurnDataConnection(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const network::IpAddressPortPair& peer, std::unique_ptr<disposable::IDisposable>* registration) {
    std::shared_ptr<TurnConnection> connection;
    if (!TryGetTurnConnection(*addressPair, nullptr, &connection)) {
        return;
    }
    std::shared_ptr<TurnAllocation> allocation;
    if (!TryGetTurnAllocation(connection, nullptr, &allocation)) {
        return;
    }
    if (allocation->GetState() != TurnRequestState::Granted) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to initiate a data connection to [" << *peer.GetIpAddress() << ", Port=["
                                                                               << peer.GetPort().GetValue()
                                                                               << "]], but we don't have a successful "
                                                                                  "allocation yet");
        return;
    }
    const auto permission = permissionFactory_->CreateTurnPermission(allocation, ToMappedAddress(peer));
    std::unique_ptr<disposable::IDisposable> permissionRegistration;
    if (!permissionManager_->TryRegisterTurnPermission(permission, &permissionRegistration)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to register Turn Permission [" << *permission << "]");
    }
    *registration = std::move(permissionRegistration);
    createPermissionHandler_->SendCreatePermissionRequest(permission, socket);
}

bool TurnMessageHandler::TryGetTurnConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                                              const parsing::StunMessage* message,
                                              std::shared_ptr<TurnConnection>* connection) const {
    if (connectionManager_->TryGetTurnConnection(addressPair, connection)) {
        return true;
    }
    // Late answers to a released allocation (its deallocation, for one) arrive here normally.
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "Unable to find turn connection on address pair [" << addressPair << "]" << MessageSuffix(message);
    return false;
}

bool TurnMessageHandler::TryGetTurnAllocation(const std::shared_ptr<TurnConnection>& connection,
                                              const parsing::StunMessage* message,
                                              std::shared_ptr<TurnAllocation>* allocation) const {
    if (allocationManager_->TryGetTurnAllocation(connection, allocation)) {
        return true;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "Unable to find turn allocation on turn connection [" << *connection << "]" << MessageSuffix(message);
    return false;
}

bool TurnMessageHandler::TryGetTurnPermission(const std::shared_ptr<TurnAllocation>& allocation,
                                              const parsing::StunMessage& reportMessage,
                                              const parsing::StunMessage& peerMessage,
                                              std::shared_ptr<TurnPermission>* permission) const {
    std::shared_ptr<parsing::TurnXorPeerAddressAttribute> peer;
    if (!TryGetXorPeerAddressFromStunMessage(peerMessage, &peer)) {
        return false;
    }
    if (permissionManager_->TryFindTurnPermission(TurnPermissionLookupKey(allocation, peer->GetMappedAddress()),
                                                  permission)) {
        return true;
    }
    // A peer without permission is what a relay drops too; data from it is not ours to take.
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "Unable to find turn permission for stun message [" << reportMessage
        << "] that we got with turn allocation [" << *allocation << "]";
    return false;
}

bool TurnMessageHandler::TryGetXorPeerAddressFromStunMessage(
    const parsing::StunMessage& message, std::shared_ptr<parsing::TurnXorPeerAddressAttribute>* attribute) const {
    std::shared_ptr<parsing::IStunAttribute> found;
    if (!message.TryGetAttribute(parsing::StunAttributeType::kXorPeerAddress, &found)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get PeerAddress from stun message[" << message << "]");
        return false;
    }
    auto typed = std::dynamic_pointer_cast<parsing::TurnXorPeerAddressAttribute>(found);
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to cast stun attribute [" << *found << "] to type ["
                                                                     << "parsing::TurnXorPeerAddressAttribute"
                                                                     << "]");
        return false;
    }
    *attribute = std::move(typed);
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
