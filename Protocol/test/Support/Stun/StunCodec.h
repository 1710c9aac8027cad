#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "ProtocolTest/Stun/StunTestBytes.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// The codec assembled as the object factories assemble it, for tests that read and write whole messages.
struct StunCodec {
    StunCodec() {
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
    }

    // Reads one whole message held in bytes (cut into fragments where asked); null when refused.
    std::shared_ptr<parsing::StunMessage> Read(const Bytes& bytes, const std::vector<size_t>& cuts = {}) {
        received = MakeBuffer2(bytes, cuts);
        const memory::Buffer2View<const uint8_t*> view(received);
        std::shared_ptr<parsing::StunHeader> header;
        std::shared_ptr<parsing::StunMessage> message;
        if (headerReader->TryRead(view, &header) && messageReader->TryBuildMessageStructure(view, header, &message)) {
            return message;
        }
        return nullptr;
    }

    // Builds a message from the bytes with the header read from them, whether or not the header reader
    // accepted it (its length need not be a multiple of 4 here): the message reader's own checks alone.
    std::shared_ptr<parsing::StunMessage> Build(const Bytes& bytes, const std::vector<size_t>& cuts = {}) {
        received = MakeBuffer2(bytes, cuts);
        const memory::Buffer2View<const uint8_t*> view(received);
        std::shared_ptr<parsing::StunHeader> header;
        headerReader->TryRead(view, &header);
        std::shared_ptr<parsing::StunMessage> message;
        if (header != nullptr && messageReader->TryBuildMessageStructure(view, header, &message)) {
            return message;
        }
        return nullptr;
    }

    // Writes the message; the bytes, or none when the writer refused it.
    Bytes Write(const std::shared_ptr<parsing::StunMessage>& message, const parsing::StunTransactionId& transactionId,
                bool addFingerprint = true) {
        memory::Buffer2 output;
        const uint16_t written = writer->AddToBuffer(addFingerprint, message, transactionId, &output);
        if (written == 0) {
            return {};
        }
        return ToBytes(output);
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<parsing::StunMessageFactory> messageFactory = std::make_shared<parsing::StunMessageFactory>();
    std::shared_ptr<const parsing::StunHeaderReader> headerReader = std::make_shared<parsing::StunHeaderReader>();
    std::shared_ptr<parsing::StunAttributeReaderFactory> attributeReaderFactory =
        std::make_shared<parsing::StunAttributeReaderFactory>();
    std::shared_ptr<parsing::StunMessageReader> messageReader = std::make_shared<parsing::StunMessageReader>(
        headerReader, messageFactory, attributeReaderFactory->GetAttributeHeaderReader(), attributeReaderFactory,
        nullptr);
    std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory =
        std::make_shared<parsing::StunAttributeFactory>();
    std::shared_ptr<const parsing::StunAttributeWriterFactory> attributeWriterFactory =
        std::make_shared<parsing::StunAttributeWriterFactory>(bufferFactory);
    std::shared_ptr<parsing::StunMessageWriterFactory> writerFactory =
        std::make_shared<parsing::StunMessageWriterFactory>(bufferFactory, attributeFactory, attributeWriterFactory);
    std::shared_ptr<parsing::StunMessageWriter> writer = writerFactory->CreateStunMessageWriter();
    // The bytes of the last message read; its message shares them.
    memory::Buffer2 received;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
