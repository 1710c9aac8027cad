#include "Stun/TurnDataHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAttributeReader.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnPermission.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {

namespace {

// The datagram without a copy; a message read from an IBuffer holds it there, and is copied once.
memory::Buffer2 ToBuffer2(const parsing::TurnDataAttributeContent& content) {
    if (content.buffer == nullptr) {
        return content.buffer2.CreateShallowCopy();
    }
    const size_t size = content.buffer->GetSize();
    if (size == 0) {
        return memory::Buffer2();
    }
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    size_t offset = 0;
    content.buffer->Visit([&block, &offset](const uint8_t* piece, size_t length) {
        std::memcpy(block.get() + offset, piece, length);
        offset += length;
    });
    return memory::Buffer2(memory::BufferFragment(std::move(block), size, size, 0));
}

}  // namespace

TurnDataHandler::TurnDataHandler(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : readEvent_(eventHandlerFactory->CreateEventHandler<ReadEvent>()),
      logger_(std::make_shared<logging::Logger>("TURN", boost::none, false)) {}

TurnDataHandler::~TurnDataHandler() {
    logger_.reset();
    readEvent_.reset();
    disposables_.Dispose();
}

bool TurnDataHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                    const std::shared_ptr<TurnPermission>& permission,
                                    const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    switch (message->GetMessageClass()) {
        case parsing::StunMessageClass::kRequest:
            TAVRIN_DEBUG_ASSERT(false, "Data requests are currently unhandled.");
            return false;
        case parsing::StunMessageClass::kIndication:
            return HandleIndication(message, permission, socket);
        case parsing::StunMessageClass::kSuccessResponse:
            TAVRIN_DEBUG_ASSERT(false, "Data responses are currently unhandled.");
            return false;
        case parsing::StunMessageClass::kErrorResponse:
            HandleErrorReponse(message);
            return false;
        case parsing::StunMessageClass::kUnknown:
            TAVRIN_DEBUG_ASSERT(false, "Unknown message arrived: " << *message);
            return false;
    }
    TAVRIN_DEBUG_ASSERT(false, "Received a Turn Message that is neither a request nor a response");
    return false;
}

bool TurnDataHandler::HandleIndication(const std::shared_ptr<parsing::StunMessage>& message,
                                       const std::shared_ptr<TurnPermission>& permission,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    if (++indicationCount_ % kLogEveryIndications == 0) {
        TAVRIN_LOG(logger_, Debug) << "<<< Received message " << *message << " from " << *permission;
    }
    std::shared_ptr<parsing::TurnDataAttribute> data;
    switch (TurnAttributeReader::Read(*message, parsing::StunAttributeType::kData, &data,
                                      "StunTurnDataAttributeErrorCodeAttribute")) {
        case TurnAttributeReader::Result::kAbsent:
            TAVRIN_DEBUG_ASSERT(false, "Unable to find Data attribute in [" << *message << "]");
            return false;
        case TurnAttributeReader::Result::kMalformed:
            return false;
        case TurnAttributeReader::Result::kFound:
            break;
    }
    // The peer as the server saw it, port included.
    parsing::StunMappedAddress peer = permission->GetRemoteMappedAddress();
    std::shared_ptr<parsing::TurnXorPeerAddressAttribute> peerAddress;
    if (TurnAttributeReader::Read(*message, parsing::StunAttributeType::kXorPeerAddress, &peerAddress) ==
        TurnAttributeReader::Result::kFound) {
        peer = peerAddress->GetMappedAddress();
    }
    return Raise(peer, ToBuffer2(data->GetContent()), permission, socket);
}

bool TurnDataHandler::HandleDataIndication(const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                                           const std::shared_ptr<TurnPermission>& permission,
                                           const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    if (++indicationCount_ % kLogEveryIndications == 0) {
        TAVRIN_LOG(logger_, Debug) << "<<< Received message Data indication of " << data.GetTotalSize()
                                   << " bytes from " << peer << " under " << *permission;
    }
    return Raise(peer, std::move(data), permission, socket);
}

bool TurnDataHandler::Raise(const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                            const std::shared_ptr<TurnPermission>& permission,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto& addressPair = permission->GetAllocation()->GetConnection()->GetAddressPair();
    if (addressPair->GetLocalEndpoint() != socket->GetLocalEndpoint()) {
        TAVRIN_DEBUG_ASSERT(false, "Turn connection [" << *permission
                                                       << "] has a local endpoint that is not equal to the socket ["
                                                       << *socket << "]");
        return false;
    }
    readEvent_->Trigger(socket, std::move(data), addressPair, permission, peer);
    return true;
}

void TurnDataHandler::HandleErrorReponse(const std::shared_ptr<parsing::StunMessage>& message) {
    uint16_t code = 0;
    switch (TurnAttributeReader::ReadErrorCode(*message, &code)) {
        case TurnAttributeReader::ErrorCode::kAbsent:
        case TurnAttributeReader::ErrorCode::kKnown:
            TAVRIN_LOG(logger_, Warn) << "A Turn Data error response was received: " << *message;
            return;
        case TurnAttributeReader::ErrorCode::kMalformed:
        case TurnAttributeReader::ErrorCode::kUnknown:
            return;
    }
}

void TurnDataHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
