/*
 * Serializes a StunMessage into a newly created buffer. AddToBuffer first adds up the exact size,
 * then writes the header with its final length, the message's own attributes, and last
 * MESSAGE-INTEGRITY and FINGERPRINT, each computed over the bytes already written.
 * AddAttributeToBuffer frames and pads each attribute and leaves the value to a writer chosen by
 * type. The message is changed on the way: it receives its header and the computed attributes, so
 * it can be written only once.
 */
#include "Protocol/Stun/Parsing/StunMessageWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunAttributeHeader.h"
#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"

#include <array>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using View = memory::Buffer2View<const uint8_t*>;
using WritableView = memory::Buffer2View<uint8_t*>;

// The largest value length that the 16-bit length field can express.
constexpr size_t kMaximumAttributeValueSize = 0xFFFF;
constexpr size_t kIntegrityAttributeSize = StunAttributeHeader::kSize + StunMessageIntegrityAttribute::kSize;
constexpr size_t kFingerprintAttributeSize = StunAttributeHeader::kSize + 4;
// Three zeros are the most a value can need: 5 bytes take three, 7 take one and 8 take none.
constexpr uint8_t kPadding[3] = {0, 0, 0};

}  // namespace

StunMessageWriter::StunMessageWriter(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                     const std::shared_ptr<const StunAttributeFactory>& attributeFactory,
                                     const std::shared_ptr<const StunAttributeWriterFactory>& attributeWriterFactory,
                                     const std::shared_ptr<const IStunChecksumCalculator>& checksumCalculator,
                                     const std::shared_ptr<const tavrin::crypto::Md5Calculator>& md5Calculator,
                                     const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmacCalculator)
    : bufferFactory_(bufferFactory),
      attributeFactory_(attributeFactory),
      attributeWriterFactory_(attributeWriterFactory),
      checksumCalculator_(checksumCalculator),
      md5Calculator_(md5Calculator),
      hmacCalculator_(hmacCalculator) {}

// Returns the size of the message, or 0 on failure; *output is replaced only on success. A
// password on the message asks for MESSAGE-INTEGRITY. The attributes in the list must not be null.
uint16_t StunMessageWriter::AddToBuffer(bool addFingerprint, const std::shared_ptr<StunMessage>& message,
                                        const StunTransactionId& transactionId, memory::Buffer2* output) const {
    // The size first, in full width: nothing is allocated or changed for a message that cannot be sent.
    size_t total = StunHeader::kSize;
    const StunAttributeList& attributes = message->GetAttributeList();
    for (size_t i = 0; i < attributes.GetSize(); ++i) {
        const IStunAttribute* attribute = attributes.Get(i);
        const size_t size = attribute->GetSize();
        if (size > kMaximumAttributeValueSize) {
            TAVRIN_DEBUG_ASSERT(false, "Stun attribute [" << attribute->GetAttributeType() << "] of [" << size
                                                          << "] bytes does not fit its length field");
            return 0;
        }
        // Has to match what AddAttributeToBuffer returns: a value of 5 bytes counts as 4 + 8 = 12.
        total += StunAttributeHeader::kSize + StunAttributeHeader::PaddedLength(size);
    }
    const boost::optional<std::string_view> password = message->GetPassword();
    total += password ? kIntegrityAttributeSize : 0;
    total += addFingerprint ? kFingerprintAttributeSize : 0;
    // The total and the offsets are cast to uint16_t further down, which loses nothing only
    // because of this limit. Raising it past 16 bits would break those casts.
    if (total > kMaximumMessageSize) {
        TAVRIN_DEBUG_ASSERT(
            false, "Stun message of [" << total << "] bytes is longer than [" << kMaximumMessageSize << "] bytes");
        return 0;
    }

    memory::Buffer2 buffer =
        bufferFactory_->CreateBuffer2ForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total));
    const WritableView view(buffer);

    const uint16_t messageType =
        StunHeader::GenerateStunMessageType(message->GetMessageClass(), message->GetMessageMethod());
    // The length leaves out the header itself but already counts the attributes still to come, so
    // a total of 100 bytes gives 80. Setting the header here is what rules out a second write of
    // the same message.
    message->SetHeader(StunHeader(messageType, static_cast<uint16_t>(total - StunHeader::kSize),
                                  StunHeader::kMagicCookie, transactionId));
    uint8_t header[StunHeader::kSize];
    memory::NetworkByteOrder::Write<uint16_t>(header, messageType);
    memory::NetworkByteOrder::Write<uint16_t>(header + 2, static_cast<uint16_t>(total - StunHeader::kSize));
    memory::NetworkByteOrder::Write<uint32_t>(header + 4, StunHeader::kMagicCookie);
    std::copy(transactionId.begin(), transactionId.end(), header + 8);
    memory::Buffer2ViewAccessor::WriteBytes(view, 0, header, sizeof(header));

    size_t offset = StunHeader::kSize;
    // The count before MESSAGE-INTEGRITY and FINGERPRINT join the list.
    const size_t count = attributes.GetSize();
    for (size_t i = 0; i < count; ++i) {
        const uint16_t taken =
            AddAttributeToBuffer(transactionId, view, static_cast<uint16_t>(offset), *attributes.Get(i));
        // Zero can only mean failure, since a written attribute takes at least its header.
        if (taken == 0) {
            return 0;
        }
        offset += taken;
    }

    // Must stay ahead of the fingerprint: the CRC covers the integrity attribute, and
    // VerifyFingerprint accepts FINGERPRINT only at the very end.
    if (password) {
        std::array<uint8_t, StunMessageIntegrityAttribute::kSize> integrity;
        CalculateMessageIntegrity(*message, *password, View(view).Slice(0, offset), integrity.data());
        const auto& attribute = message->EmplaceAttribute<StunMessageIntegrityAttribute>(integrity);
        offset += AddAttributeToBuffer(transactionId, view, static_cast<uint16_t>(offset), attribute);
    }
    if (addFingerprint) {
        // Over everything before it, the header's final length included (RFC 5389, section 15.5).
        const uint32_t fingerprint = checksumCalculator_->CalculateCrc32(View(view).Slice(0, offset));
        const auto& attribute = message->EmplaceAttribute<StunFingerprintAttribute>(fingerprint);
        offset += AddAttributeToBuffer(transactionId, view, static_cast<uint16_t>(offset), attribute);
    }
    // The two attributes appended above are not tested for a zero result on their own; a zero
    // would leave offset short of total and be caught here.
    TAVRIN_CHECK(offset == total, "Stun message written with [" << offset << "] of [" << total << "] bytes");
    *output = std::move(buffer);
    return static_cast<uint16_t>(offset);
}

// Writes header, value and padding at offset and returns the bytes taken, padding included, or 0
// on failure.
uint16_t StunMessageWriter::AddAttributeToBuffer(const StunTransactionId& transactionId, const WritableView& view,
                                                 uint16_t offset, const IStunAttribute& attribute) const {
    const size_t size = attribute.GetSize();
    const StunAttributeType type = attribute.GetAttributeType();
    const size_t padded = StunAttributeHeader::PaddedLength(size);
    // Added in size_t, because 16 bits could wrap: 65000 + 4 + 1000 is 66004, which would become
    // 468 and pass the test below.
    const size_t end = size_t{offset} + StunAttributeHeader::kSize + padded;
    if (size > kMaximumAttributeValueSize || end > view.GetSize() || end > kMaximumMessageSize) {
        TAVRIN_DEBUG_ASSERT(false, "Stun attribute [" << type << "] of [" << size << "] bytes does not fit at ["
                                                      << offset << "] of [" << view.GetSize() << "] bytes");
        return 0;
    }
    uint8_t header[StunAttributeHeader::kSize];
    memory::NetworkByteOrder::Write<uint16_t>(header, static_cast<uint16_t>(type));
    // The length field holds the size without padding, so 5 is written for a value that takes up 8
    // bytes.
    memory::NetworkByteOrder::Write<uint16_t>(header + 2, static_cast<uint16_t>(size));
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, header, sizeof(header));
    // The attribute's writer sees only the room the attribute announced, so it cannot write over the next.
    const size_t valueOffset = size_t{offset} + StunAttributeHeader::kSize;
    // A pointer that owns nothing: the writer uses the attribute within the call only.
    const std::shared_ptr<IStunAttribute> borrowed(std::shared_ptr<IStunAttribute>(),
                                                   const_cast<IStunAttribute*>(&attribute));
    // The slice starts at 0 rather than at the value, so valueOffset keeps its meaning as a
    // position in the whole message.
    const size_t written = attributeWriterFactory_->CreateStunAttributeWriter(type)->AddToBuffer(
        borrowed, transactionId, view.Slice(0, valueOffset + size), valueOffset);
    // The length field has already been written from GetSize, so a writer that produces another
    // count would leave the framing wrong.
    if (written != size) {
        TAVRIN_DEBUG_ASSERT(false, "Stun attribute [" << attribute << "] was written with [" << written << "] of ["
                                                      << size << "] bytes");
        return 0;
    }
    memory::Buffer2ViewAccessor::WriteBytes(view, valueOffset + size, kPadding, padded - size);
    return static_cast<uint16_t>(StunAttributeHeader::kSize + padded);
}

// Writes the HMAC to out, which must have room for StunMessageIntegrityAttribute::kSize bytes. A
// REALM in the message selects the variant that uses user name, realm and password together;
// without one, the password itself is the key.
void StunMessageWriter::CalculateMessageIntegrity(const StunMessage& message, std::string_view password,
                                                  const View& messageBeforeIntegrity, uint8_t* out) const {
    std::string realm;
    if (message.TryGetRealm(&realm)) {
        std::string userName;
        if (!message.TryGetUsername(&userName)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to get username from stun message");
        }
        // The HMAC calculator belongs to the writer and holds state during a calculation, so
        // writing messages with a password is bound to one thread.
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "add message integrity with credentials");
        StunUtilities::CalculateMessageIntegrity(hmacCalculator_, md5Calculator_, userName, realm,
                                                 std::string(password), messageBeforeIntegrity, out);
        return;
    }
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "add message integrity");
    // StartHmac and the finishing call form one calculation on the shared calculator and must stay
    // together.
    hmacCalculator_->StartHmac(password.data(), password.size());
    StunUtilities::FinishCalculatingMessageIntegrity(hmacCalculator_, messageBeforeIntegrity, out);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
