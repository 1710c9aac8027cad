#include "Stun/TurnSocketReaderWriterFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnSocketReaderWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {

std::shared_ptr<TurnSocketReaderWriter> TurnSocketReaderWriterFactory::CreateTurnSocketReaderWriter(
    const std::shared_ptr<network::ISocketReaderWriter>& iceSocket,
    const std::shared_ptr<network::ISocketReaderWriter>& turnSocket, const std::shared_ptr<TurnPermission>& permission,
    const std::shared_ptr<TurnSendHandler>& sendHandler, const std::shared_ptr<TurnDataHandler>& dataHandler,
    const std::shared_ptr<TurnMessageHandler>& messageHandler) const {
    const auto& allocation = permission->GetAllocation();
    const auto& relayed = allocation->GetRelayedAddress();
    const auto& peer = permission->GetRemoteMappedAddress();
    const auto peerAddress = parsing::StunUtilities::ConvertIpAddress(peer.family, peer.address);
    if (!relayed || *relayed == nullptr || peerAddress == nullptr) {
        static const auto logger = std::make_shared<logging::Logger>("TURN", boost::none, false);
        TAVRIN_LOG(logger, Warn) << "Unable to get relayed address from allocation [" << *allocation << "]";
        return nullptr;
    }
    const auto& relayedAddress = (*relayed)->GetMappedAddress();
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
        endpointFactory_->CreateEndpoint(peerAddress, network::Port(peer.port), network::ProtocolType::kUdp),
        endpointFactory_->CreateEndpoint(
            parsing::StunUtilities::ConvertIpAddress(relayedAddress.family, relayedAddress.address),
            network::Port(relayedAddress.port), network::ProtocolType::kUdp));
    return TurnSocketReaderWriter::CreateTurnSocketReaderWriter(
        iceSocket, turnSocket, pair, permission, sendHandler, dataHandler,
        messageHandler != nullptr ? messageHandler->GetAllocationAddressesChangedEvent() : nullptr, endpointFactory_,
        disposableFactory_);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
