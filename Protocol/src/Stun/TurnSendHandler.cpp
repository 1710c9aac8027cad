#include "Stun/TurnSendHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnPermission.h"

#include <cerrno>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr size_t kHeaderSize = 20;
constexpr uint16_t kSendIndicationType = 0x0016;
constexpr uint8_t kMagicCookie[4] = {0x21, 0x12, 0xA4, 0x42};

void ReportFailure(int error, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                   const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                   const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    if (onWritten) {
        onWritten(error, std::strerror(error), 0, socket,
                  parsing::StunUtilities::ConvertIpAddress(peer.family, peer.address), network::Port(peer.port),
                  std::move(data));
    }
}

}  // namespace

TurnSendHandler::TurnSendHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                                 const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                                 const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                                 const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                                 const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>&)
    : messageFactory_(messageFactory),
      messageWriter_(messageWriter),
      attributeFactory_(attributeFactory),
      randomGenerator_(randomGenerator),
      bufferFactory_(bufferFactory),
      logger_(std::make_shared<logging::Logger>("TURN", boost::none, false)) {}

void TurnSendHandler::SendSendRequest(const std::shared_ptr<TurnPermission>& permission, memory::Buffer2&& data,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    SendSendRequest(permission, permission->GetRemoteMappedAddress(), std::move(data), socket, onWritten);
}

void TurnSendHandler::SendSendRequest(const std::shared_ptr<TurnPermission>& permission,
                                      const parsing::StunMappedAddress& peer, memory::Buffer2&& data,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const network::ISocketReaderWriter::WriteHandlerType& onWritten) {
    ++sendCount_;
    const memory::Buffer2 logged = data.CreateShallowCopy();
    if (TrySendSendRequest(permission, peer, std::move(data), socket, onWritten, nullptr)) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, std::chrono::seconds(2))
            << ">>> Sent [" << sendCount_ << "] request messages " << *DescribeIndication(peer, logged) << " to "
            << *permission;
    }
}

bool TurnSendHandler::TrySendSendRequest(const std::shared_ptr<TurnPermission>& permission,
                                         const parsing::StunMappedAddress& peerAddress, memory::Buffer2&& data,
                                         const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                         const network::ISocketReaderWriter::WriteHandlerType& onWritten,
                                         std::shared_ptr<parsing::StunMessage>* message) {
    const auto& allocation = permission->GetAllocation();
    const auto& connection = allocation->GetConnection();
    if (!allocation->GetNonce() || !connection->GetRealm()) {
        // Before the allocation's challenge there is no relay to send through: a failed write, not a
        // program error.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(5))
            << "Nonce [" << (allocation->GetNonce() ? *allocation->GetNonce() : "N/A") << "] or realm ["
            << (connection->GetRealm() ? *connection->GetRealm() : "N/A") << "] was expected but at least wasn't found";
        ReportFailure(ENOTCONN, socket, peerAddress, std::move(data), onWritten);
        return false;
    }
    const auto& server = connection->GetAddressPair()->GetRemoteEndpoint();
    memory::Buffer2 bytes;
    if (!TryWriteIndication(peerAddress, data, NextTransactionId(), &bytes)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Invalid length [" << 0 << "] while writing stun binding request";
        ReportFailure(EMSGSIZE, socket, peerAddress, std::move(data), onWritten);
        return false;
    }
    const std::weak_ptr<TurnSendHandler> weakSelf = shared_from_this();
    if (!onWritten) {
        socket->WriteData(std::nullopt, server->GetIpAddress(), server->GetPort(), std::move(bytes), nullptr);
    } else {
        socket->WriteData(std::nullopt, server->GetIpAddress(), server->GetPort(), std::move(bytes),
                          [weakSelf, onWritten](int error, const std::string& text, uint64_t written,
                                                const std::shared_ptr<const network::ISocketReaderWriter>& writer,
                                                const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                                memory::Buffer2&& buffer) {
                              if (weakSelf.lock() != nullptr) {
                                  onWritten(error, text, written, writer, address, port, std::move(buffer));
                              }
                          });
    }
    if (message != nullptr) {
        *message = DescribeIndication(peerAddress, data);
    }
    return true;
}

parsing::StunTransactionId TurnSendHandler::NextTransactionId() {
    parsing::StunTransactionId transactionId;
    if (transactionIdOffset_ == transactionIds_.size()) {
        randomGenerator_->GenerateRandomNumber(static_cast<uint16_t>(transactionIds_.size()), transactionIds_.data());
        transactionIdOffset_ = 0;
    }
    std::memcpy(transactionId.data(), transactionIds_.data() + transactionIdOffset_, transactionId.size());
    transactionIdOffset_ += transactionId.size();
    return transactionId;
}

bool TurnSendHandler::TryWriteIndication(const parsing::StunMappedAddress& peer, const memory::Buffer2& data,
                                         const parsing::StunTransactionId& transactionId,
                                         memory::Buffer2* bytes) const {
    const bool ipV6 = peer.family == parsing::StunMappedAddressFamilyType::kIpV6;
    const size_t addressSize = ipV6 ? 16 : 4;
    const size_t dataSize = data.GetTotalSize();
    const size_t padding = (4 - dataSize % 4) % 4;
    const size_t attributesSize = (4 + 4 + addressSize) + 4 + (4 + dataSize + padding);
    if (kHeaderSize + attributesSize > parsing::StunMessageWriter::kMaximumMessageSize) {
        return false;
    }
    memory::Buffer2 output =
        bufferFactory_->CreateBuffer2ForOverwrite(kHeaderSize + attributesSize, kHeaderSize + attributesSize);
    uint8_t* out = output.GetFragment(0).GetBytes();
    const auto put16 = [&out](size_t value) {
        out[0] = static_cast<uint8_t>(value >> 8);
        out[1] = static_cast<uint8_t>(value);
        out += 2;
    };
    // Header (RFC 5389, section 6): Send indication, attribute length, magic cookie, transaction id.
    put16(kSendIndicationType);
    put16(attributesSize);
    std::memcpy(out, kMagicCookie, 4);
    out += 4;
    std::memcpy(out, transactionId.data(), transactionId.size());
    out += transactionId.size();
    // XOR-PEER-ADDRESS (RFC 5766, section 14.3): port and address XOR the cookie (and the id for IPv6).
    put16(static_cast<size_t>(parsing::StunAttributeType::kXorPeerAddress));
    put16(4 + addressSize);
    *out++ = 0;
    *out++ = ipV6 ? 2 : 1;
    put16(peer.port ^ 0x2112);
    uint8_t address[16];
    if (ipV6) {
        std::memcpy(address, peer.address.ipV6.data(), 16);
    } else {
        for (int i = 0; i < 4; ++i) {
            address[i] = static_cast<uint8_t>(peer.address.ipV4 >> (24 - 8 * i));
        }
    }
    for (size_t i = 0; i < addressSize; ++i) {
        *out++ = address[i] ^ (i < 4 ? kMagicCookie[i] : transactionId[i - 4]);
    }
    // DONT-FRAGMENT, no value.
    put16(static_cast<size_t>(parsing::StunAttributeType::kDontFragment));
    put16(0);
    // DATA: the datagram's one copy, then zero padding.
    put16(static_cast<size_t>(parsing::StunAttributeType::kData));
    put16(dataSize);
    memory::BufferUtilities::ForEachPiece(memory::Buffer2View<const uint8_t*>(data),
                                          [&out](const uint8_t* piece, size_t length) {
                                              std::memcpy(out, piece, length);
                                              out += length;
                                          });
    std::memset(out, 0, padding);
    *bytes = std::move(output);
    return true;
}

std::shared_ptr<parsing::StunMessage> TurnSendHandler::DescribeIndication(const parsing::StunMappedAddress& peer,
                                                                          const memory::Buffer2& data) const {
    auto indication =
        messageFactory_->CreateStunMessage(parsing::StunMessageClass::kIndication, parsing::StunMessageMethod::kSend);
    indication->EmplaceAttribute<parsing::TurnXorPeerAddressAttribute>(peer);
    indication->EmplaceAttribute<parsing::TurnDontFragmentAttribute>();
    indication->EmplaceAttribute<parsing::TurnDataAttribute>(parsing::TurnDataAttributeContent(
        memory::Buffer2(memory::Buffer2View<const uint8_t*>(data, 0, data.GetTotalSize()))));
    return indication;
}

void TurnSendHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
