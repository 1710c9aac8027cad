#pragma once

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/IStunChecksumCalculator.h"
#include "Protocol/Stun/Parsing/StunAttributeList.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunInlineText.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// One STUN or TURN message. A received message keeps its bytes (sharing the received fragments), its
// header and its attributes, and verifies its FINGERPRINT and MESSAGE-INTEGRITY against those bytes.
// A message to send starts from a class and a method; the caller adds attributes and may set the
// password, and the writer gives it its header and appends MESSAGE-INTEGRITY and FINGERPRINT, so that
// afterwards it describes the bytes sent. No locks: a message is used by one thread at a time.
// Attributes made in place live inside the message; handed out, they share the message's ownership when
// a shared pointer holds it (as the factory makes it), so they stay valid as long as they are held.
class StunMessage : public system::IPrintable, public std::enable_shared_from_this<StunMessage> {
public:
    // A received message: bytes holds the whole message, header included; header is the one read
    // from it and must not be empty. Without an HMAC calculator, VerifyIntegrity uses the calling thread's.
    StunMessage(const std::shared_ptr<IStunChecksumCalculator>& checksumCalculator,
                const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmacCalculator,
                const memory::Buffer2View<const uint8_t*>& messageBytes, const std::shared_ptr<StunHeader>& header);
    // A message to send: no header, bytes, attributes or password yet.
    StunMessage(const std::shared_ptr<IStunChecksumCalculator>& checksumCalculator,
                const StunMessageClass& messageClass, const StunMessageMethod& messageMethod);

    // "StunMessage[" header (or "NULL") then ", " and each attribute, "]".
    void Print(std::ostream* stream) const override;

    StunMessage(const StunMessage&) = delete;
    StunMessage& operator=(const StunMessage&) = delete;

    // Installs the header once; a second call throws TavrinException and keeps the first header.
    void SetHeader(const std::shared_ptr<StunHeader>& header);
    // The same with the header held in the message itself.
    void SetHeader(const StunHeader& header);

    // Appends to the list (duplicates kept, in order); look-ups by type find the last one added.
    void AddAttribute(const std::shared_ptr<IStunAttribute>& attribute);
    // Makes the attribute in the message's own storage and appends it as AddAttribute does.
    template <typename Attribute, typename... Args>
    Attribute& EmplaceAttribute(Args&&... args) {
        return attributes_.Emplace<Attribute>(std::forward<Args>(args)...);
    }
    bool Contains(StunAttributeType type) const;
    // False with *attribute untouched when no attribute of the type is present.
    bool TryGetAttribute(StunAttributeType type, std::shared_ptr<IStunAttribute>* attribute) const;

    // The text of the USERNAME (REALM); false with *out untouched when absent.
    bool TryGetUsername(std::string* out) const;
    bool TryGetRealm(std::string* out) const;
    // The two fragments of an ICE user name: the first 16 bytes, then the rest after an optional ':'.
    // False, outputs untouched, without USERNAME or when it is shorter than 16 bytes.
    bool TryGetUsernamePair(std::string* first, std::string* second) const;

    // Whether the message ends with a FINGERPRINT attribute whose value is the CRC-32 of every byte
    // before it XOR 0x5354554E. False for messages made for sending.
    bool VerifyFingerprint() const;
    // Whether MESSAGE-INTEGRITY is present and equals the HMAC-SHA1, keyed with key as given, of the
    // message as it stood when the attribute was computed: the bytes before it, with a length field
    // that ends at it (RFC 5389, section 15.4). Attributes behind it other than FINGERPRINT were
    // ignored when the message was read. For long-term credentials, key is the MD5 key. False for
    // messages made for sending. A message given its own HMAC calculator drives it: one call at a time.
    bool VerifyIntegrity(std::string_view key) const;

    // Wire types of the comprehension-required attributes (below 0x8000) that the codec does not
    // know, in wire order: a request carrying any must be answered with 420 (Unknown Attribute)
    // listing them, a response carrying any discarded (RFC 5389, section 7.3).
    const std::vector<uint16_t>& GetUnknownComprehensionRequiredAttributes() const {
        return unknownComprehensionRequiredAttributes_;
    }
    void AddUnknownComprehensionRequiredAttribute(uint16_t attributeType) {
        unknownComprehensionRequiredAttributes_.push_back(attributeType);
    }

    StunMessageClass GetMessageClass() const { return messageClass_; }
    StunMessageMethod GetMessageMethod() const { return messageMethod_; }
    // Null until the message has a header.
    std::shared_ptr<StunHeader> GetHeader() const;
    // Every attribute in the order added, as pointers that keep them alive.
    StunAttributeList::Shared GetAttributes() const { return StunAttributeList::Shared(attributes_, Owner()); }
    // The same without sharing: pointers valid while the message lives and is unchanged.
    const StunAttributeList& GetAttributeList() const { return attributes_; }
    // Empty without a password; a view valid while the message lives and its password is unchanged.
    boost::optional<std::string_view> GetPassword() const {
        return password_ ? boost::optional<std::string_view>(password_->View()) : boost::none;
    }
    // With a password the writer appends MESSAGE-INTEGRITY: keyed with the password itself, or with
    // the long-term key derived from user name, realm and password when the message has a REALM.
    void SetPassword(std::string_view password) { password_.emplace(password); }

private:
    // What attributes and the header made in place are shared with: empty when no shared pointer holds
    // the message.
    std::shared_ptr<const void> Owner() const { return weak_from_this().lock(); }
    // Index of the last attribute of the type, or the list's size when there is none.
    size_t FindAttributeIndex(StunAttributeType type) const;
    const IStunAttribute* FindAttribute(StunAttributeType type) const;
    // The last attribute of the type when it is an Attribute, null otherwise.
    template <typename Attribute>
    const Attribute* FindAttributeOfClass(StunAttributeType type) const;
    // Offset of the first MESSAGE-INTEGRITY attribute in the received bytes.
    bool TryFindIntegrityOffset(size_t* offset) const;

    std::shared_ptr<IStunChecksumCalculator> checksumCalculator_;
    std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator_;
    StunMessageClass messageClass_;
    StunMessageMethod messageMethod_;
    memory::Buffer2 messageBytes_;
    std::shared_ptr<StunHeader> header_;
    // The header given by value, when header_ is null.
    boost::optional<StunHeader> heldHeader_;
    // Every attribute in the order added; look-ups walk it from the back, so the last of a type wins.
    StunAttributeList attributes_;
    // Held inline when short, as an ICE password is.
    boost::optional<StunInlineText> password_;
    std::vector<uint16_t> unknownComprehensionRequiredAttributes_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
