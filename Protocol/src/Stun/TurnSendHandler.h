#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnPermission;

// Sends datagrams to a peer of one permission in Send indications (RFC 5766, section 10.1): not
// authenticated, no answer. The indication is written straight into one buffer, the datagram's one
// copy; a message object is built only for the throttled log line. Every send reports its outcome through its
// completion: the socket's, or ENOTCONN before the allocation has its credentials and EMSGSIZE when the writer refuses
// the indication. Runs on the TURN transport socket's dispatcher.
class TurnSendHandler : public disposable::IDisposableCollection, public std::enable_shared_from_this<TurnSendHandler> {
public:
    static constexpr size_t kTransactionIdBatch = 64;

    TurnSendHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                    const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                    const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                    const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomGenerator,
                    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // To the permission's peer.
    void SendSendRequest(const std::shared_ptr<TurnPermission>& permission, memory::Buffer2&& data,
                         const std::shared_ptr<network::ISocketReaderWriter>& socket,
                         const network::ISocketReaderWriter::WriteHandlerType& onWritten);
    // To the given peer address (the port of the permission's address plays no part in permissions).
    // Before the allocation has its credentials (no relay yet) the completion gets ENOTCONN; an
    // indication beyond STUN's 64 KiB gets EMSGSIZE.
    void SendSendRequest(const std::shared_ptr<TurnPermission>& permission, const parsing::StunMappedAddress& peer,
                         memory::Buffer2&& data, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                         const network::ISocketReaderWriter::WriteHandlerType& onWritten);
    bool TrySendSendRequest(const std::shared_ptr<TurnPermission>& permission,
                            const parsing::StunMappedAddress& peerAddress, memory::Buffer2&& data,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket,
                            const network::ISocketReaderWriter::WriteHandlerType& onWritten,
                            std::shared_ptr<parsing::StunMessage>* message);
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    uint64_t GetSendCount() const { return sendCount_; }

private:
    parsing::StunTransactionId NextTransactionId();
    // Header, XOR-PEER-ADDRESS, DONT-FRAGMENT, DATA; false when it exceeds a STUN message.
    bool TryWriteIndication(const parsing::StunMappedAddress& peer, const memory::Buffer2& data,
                            const parsing::StunTransactionId& transactionId, memory::Buffer2* bytes) const;
    // The indication as a message, for the log.
    std::shared_ptr<parsing::StunMessage> DescribeIndication(const parsing::StunMappedAddress& peer,
                                                             const memory::Buffer2& data) const;

    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriter> messageWriter_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
    const std::shared_ptr<parsing::StunRandomNumberGenerator> randomGenerator_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    // Transaction ids drawn from the generator in batches: one draw from the TLS library's generator
    // costs as much as writing the whole indication.
    std::array<uint8_t, kTransactionIdBatch * sizeof(parsing::StunTransactionId)> transactionIds_{};
    size_t transactionIdOffset_ = sizeof(transactionIds_);
    disposable::DisposableList disposables_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t sendCount_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
