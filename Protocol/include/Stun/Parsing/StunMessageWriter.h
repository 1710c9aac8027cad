#pragma once

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Crypto/Md5Calculator.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/IStunChecksumCalculator.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Writes a StunMessage into one new buffer of exactly its length: the header, every attribute in list
// order with zero padding, then MESSAGE-INTEGRITY when the message has a password and FINGERPRINT when
// asked, as the last two attributes. The message receives its header and the two appended attributes,
// so a message object is written once (a second write throws at SetHeader).
//
// A message of more than 65,535 bytes, or an attribute whose value does not fit its 16-bit length
// field, is refused (reported, log only): nothing is allocated or written and 0 is returned. So is an
// attribute whose writer does not write exactly its GetSize() bytes.
//
// The HMAC calculator holds the running computation, so a writer belongs to one thread (checked, not
// locked).
class StunMessageWriter {
public:
    static constexpr size_t kMaximumMessageSize = 0xFFFF;

    StunMessageWriter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                      const std::shared_ptr<const StunAttributeFactory>& attributeFactory,
                      const std::shared_ptr<const StunAttributeWriterFactory>& attributeWriterFactory,
                      const std::shared_ptr<const IStunChecksumCalculator>& checksumCalculator,
                      const std::shared_ptr<const tavrin::crypto::Md5Calculator>& md5Calculator,
                      const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmacCalculator);

    // The whole message into a new buffer moved into *output (assigned only on success); returns its
    // length, at least 20, or 0 when the message was refused. Buffer errors throw TavrinException.
    uint16_t AddToBuffer(bool addFingerprint, const std::shared_ptr<StunMessage>& message,
                         const StunTransactionId& transactionId, memory::Buffer2* output) const;

    // One attribute (header, value, zero padding) at offset of view; returns the bytes it takes, or 0
    // when it does not fit the view or its writer did not write exactly its size (reported).
    uint16_t AddAttributeToBuffer(const StunTransactionId& transactionId, const memory::Buffer2View<uint8_t*>& view,
                                  uint16_t offset, const IStunAttribute& attribute) const;
    uint16_t AddAttributeToBuffer(const StunTransactionId& transactionId, const memory::Buffer2View<uint8_t*>& view,
                                  uint16_t offset, const std::shared_ptr<IStunAttribute>& attribute) const {
        return AddAttributeToBuffer(transactionId, view, offset, *attribute);
    }

private:
    // The 20 integrity bytes of the message written so far (the bytes before the attribute).
    void CalculateMessageIntegrity(const StunMessage& message, std::string_view password,
                                   const memory::Buffer2View<const uint8_t*>& messageBeforeIntegrity,
                                   uint8_t* out) const;

    std::shared_ptr<memory::BufferFactory> bufferFactory_;
    std::shared_ptr<const StunAttributeFactory> attributeFactory_;
    std::shared_ptr<const StunAttributeWriterFactory> attributeWriterFactory_;
    std::shared_ptr<const IStunChecksumCalculator> checksumCalculator_;
    std::shared_ptr<const tavrin::crypto::Md5Calculator> md5Calculator_;
    std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator_;
    tavrin::threading::ThreadAsserter threadAsserter_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
