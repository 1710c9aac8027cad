/*
 * Holds one STUN message, with its class, method, header and attributes, and checks a received one
 * against its own bytes. A received message gets bytes and header on construction; one made for
 * sending starts without either and gets its header through SetHeader while it is written. Lookups
 * by type end in FindAttributeIndex, and the typed getters add a check of the attribute's class.
 * Both Verify methods take the expected value from the parsed attribute and compute the other from
 * the raw bytes before it, so the attributes must have been added first.
 */
#include "Protocol/Stun/Parsing/StunMessage.h"

#include "Common/Crypto/HmacSha1Calculator.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunAttributeHeader.h"
#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"

#include <openssl/crypto.h>

#include <sstream>
#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

// The attribute header plus the four bytes of the CRC: 8 bytes in all.
constexpr size_t kFingerprintAttributeSize = StunAttributeHeader::kSize + 4;

// The type and value length of the attribute header at bytes.
StunAttributeHeader ReadAttributeHeader(const uint8_t* bytes) {
    return StunAttributeHeader(memory::NetworkByteOrder::Read<uint16_t>(bytes),
                               memory::NetworkByteOrder::Read<uint16_t>(bytes + 2));
}

// The same at offset of the view, read straight from contiguous, the view's bytes, when they are in one piece.
StunAttributeHeader ReadAttributeHeader(const View& view, const uint8_t* contiguous, size_t offset) {
    if (contiguous != nullptr) {
        return ReadAttributeHeader(contiguous + offset);
    }
    // The header may straddle a fragment boundary, so its bytes are gathered in one local array
    // before they are decoded.
    uint8_t bytes[StunAttributeHeader::kSize];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, offset, sizeof(bytes));
    return ReadAttributeHeader(bytes);
}

// The view's bytes when they are in one piece, null otherwise.
const uint8_t* ContiguousBytes(const View& view) {
    return view.GetSize() > 0 && view.IsContiguous() ? view.GetFragmentIterator().GetFragmentInfo().data : nullptr;
}

// The calculator of a received message that was given none: the calling thread's. A verification runs
// from StartHmac to FinishHmac inside one call, so a thread's calculator is never used by two at once,
// and checks that follow each other under the same password skip the key schedule.
const std::shared_ptr<tavrin::crypto::IHmacCalculator>& ThreadHmacCalculator() {
    thread_local const std::shared_ptr<tavrin::crypto::IHmacCalculator> calculator =
        std::make_shared<tavrin::crypto::HmacSha1Calculator>();
    return calculator;
}

}  // namespace

StunMessage::StunMessage(const std::shared_ptr<IStunChecksumCalculator>& checksumCalculator,
                         const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmacCalculator,
                         const View& messageBytes, const std::shared_ptr<StunHeader>& header)
    : checksumCalculator_(checksumCalculator),
      hmacCalculator_(hmacCalculator),
      messageClass_(StunMessageClass::kUnknown),
      messageMethod_(StunMessageMethod::kUnknown),
      messageBytes_(messageBytes),
      header_(header) {
    // Must come before the two calls below, which dereference the header.
    TAVRIN_CHECK(header_ != nullptr, "A received StunMessage needs its header");
    messageClass_ = header_->GetMessageClass();
    messageMethod_ = header_->GetMessageMethod();
}

// With no header and no message bytes, such a message fails both Verify methods until the end of
// its life; only its header can still be supplied.
StunMessage::StunMessage(const std::shared_ptr<IStunChecksumCalculator>& checksumCalculator,
                         const StunMessageClass& messageClass, const StunMessageMethod& messageMethod)
    : checksumCalculator_(checksumCalculator), messageClass_(messageClass), messageMethod_(messageMethod) {}

void StunMessage::Print(std::ostream* stream) const {
    *stream << "StunMessage[";
    if (header_ != nullptr) {
        *stream << *header_;
    } else if (heldHeader_) {
        *stream << *heldHeader_;
    } else {
        *stream << "NULL";
    }
    for (size_t i = 0; i < attributes_.GetSize(); ++i) {
        *stream << ", " << *attributes_.Get(i);
    }
    *stream << "]";
}

// A header is accepted once, whichever overload brings it. Passing null first stores nothing, so a
// later call is still accepted.
void StunMessage::SetHeader(const std::shared_ptr<StunHeader>& header) {
    if (header_ != nullptr || heldHeader_) {
        std::ostringstream newHeader;
        if (header != nullptr) {
            newHeader << *header;
        } else {
            newHeader << "NULL";
        }
        TAVRIN_FAIL("A StunMessage can only have its header set once. Setting " << newHeader.str() << " in " << *this
                                                                                << ".");
    }
    header_ = header;
}

// Keeps the header inside the message, which spares the sending path a separate allocation.
// StunMessageWriter::AddToBuffer calls this, so a message that already has a header cannot be
// written.
void StunMessage::SetHeader(const StunHeader& header) {
    if (header_ == nullptr && !heldHeader_) {
        heldHeader_ = header;
        return;
    }
    // The same refusal as for a shared header.
    SetHeader(std::make_shared<StunHeader>(header));
}

// Null when no header was set. For a held header the result points into this message and shares
// ownership with Owner() instead of copying the header.
std::shared_ptr<StunHeader> StunMessage::GetHeader() const {
    if (header_ != nullptr || !heldHeader_) {
        return header_;
    }
    return std::shared_ptr<StunHeader>(Owner(), const_cast<StunHeader*>(&*heldHeader_));
}

void StunMessage::AddAttribute(const std::shared_ptr<IStunAttribute>& attribute) {
    attributes_.Add(attribute);
}

// Searches from the back, so the attribute added last wins when a type occurs twice. The list's
// size stands for "not found", and callers must test for it before they use the index.
size_t StunMessage::FindAttributeIndex(StunAttributeType type) const {
    // Counting i down to 1 and using i - 1 keeps the unsigned index from wrapping below zero, also
    // for an empty list.
    for (size_t i = attributes_.GetSize(); i > 0; --i) {
        const IStunAttribute* attribute = attributes_.Get(i - 1);
        if (attribute != nullptr && attribute->GetAttributeType() == type) {
            return i - 1;
        }
    }
    return attributes_.GetSize();
}

const IStunAttribute* StunMessage::FindAttribute(StunAttributeType type) const {
    const size_t index = FindAttributeIndex(type);
    return index < attributes_.GetSize() ? attributes_.Get(index) : nullptr;
}

// Null when the type is absent or its last attribute is of another class. The null test has to
// come first, because typeid on a dereferenced null pointer throws.
template <typename Attribute>
const Attribute* StunMessage::FindAttributeOfClass(StunAttributeType type) const {
    const IStunAttribute* found = FindAttribute(type);
    // The classes are final: comparing the dynamic type is an exact and cheaper dynamic_cast.
    return found != nullptr && typeid(*found) == typeid(Attribute) ? static_cast<const Attribute*>(found) : nullptr;
}

bool StunMessage::Contains(StunAttributeType type) const {
    return FindAttribute(type) != nullptr;
}

// Leaves *attribute untouched when it returns false.
bool StunMessage::TryGetAttribute(StunAttributeType type, std::shared_ptr<IStunAttribute>* attribute) const {
    const size_t index = FindAttributeIndex(type);
    if (index == attributes_.GetSize()) {
        return false;
    }
    *attribute = attributes_.Share(index, Owner());
    return true;
}

bool StunMessage::TryGetUsername(std::string* out) const {
    const auto* username = FindAttributeOfClass<StunUsernameAttribute>(StunAttributeType::kUsername);
    if (username == nullptr) {
        return false;
    }
    *out = username->GetUsername();
    return true;
}

bool StunMessage::TryGetRealm(std::string* out) const {
    const auto* realm = FindAttributeOfClass<StunRealmAttribute>(StunAttributeType::kRealm);
    if (realm == nullptr) {
        return false;
    }
    *out = realm->GetRealm();
    return true;
}

bool StunMessage::TryGetUsernamePair(std::string* first, std::string* second) const {
    const auto* username = FindAttributeOfClass<StunUsernameAttribute>(StunAttributeType::kUsername);
    return username != nullptr && username->TryGetUsernamePair(first, second);
}

// False also when there is no fingerprint to check. The size test needs room for the message
// header and the 8-byte attribute, which keeps the subtraction below from wrapping.
bool StunMessage::VerifyFingerprint() const {
    const auto* fingerprint = FindAttributeOfClass<StunFingerprintAttribute>(StunAttributeType::kFingerprint);
    const size_t size = messageBytes_.GetTotalSize();
    if (fingerprint == nullptr || size < StunHeader::kSize + kFingerprintAttributeSize) {
        return false;
    }
    // FINGERPRINT must be the last attribute: the CRC covers every byte before it.
    const View bytes(messageBytes_);
    // In a message of 60 bytes the attribute must start at 52, and the CRC runs over bytes 0 to
    // 51.
    const size_t offset = size - kFingerprintAttributeSize;
    const StunAttributeHeader last = ReadAttributeHeader(bytes, ContiguousBytes(bytes), offset);
    // The parsed attribute alone does not tell where it stood, so the raw bytes at the end must
    // show a fingerprint header with a four-byte value.
    if (last.attributeType != static_cast<uint16_t>(StunAttributeType::kFingerprint) || last.attributeLength != 4) {
        return false;
    }
    return checksumCalculator_->CalculateCrc32(bytes.Slice(0, offset)) == fingerprint->GetFingerprint();
}

// Walks the raw attributes to the first MESSAGE-INTEGRITY and gives the position of its header.
// The message must hold at least StunHeader::kSize bytes, which VerifyIntegrity tests first;
// otherwise size - position would wrap. The offset may be set even when the result is false, so it
// counts only after true.
bool StunMessage::TryFindIntegrityOffset(size_t* offset) const {
    const View bytes(messageBytes_);
    const size_t size = bytes.GetSize();
    // Found once for the whole walk, so a message in one piece needs no fragment lookup for each
    // header.
    const uint8_t* contiguous = ContiguousBytes(bytes);
    size_t position = StunHeader::kSize;
    while (size - position >= StunAttributeHeader::kSize) {
        const StunAttributeHeader header = ReadAttributeHeader(bytes, contiguous, position);
        if (header.attributeType == static_cast<uint16_t>(StunAttributeType::kMessageIntegrity)) {
            *offset = position;
            return header.attributeLength == StunMessageIntegrityAttribute::kSize &&
                   size - position >= StunAttributeHeader::kSize + StunMessageIntegrityAttribute::kSize;
        }
        // A value of 5 bytes is padded to 8, so with its header the attribute takes 12 and the
        // walk goes from 20 to 32.
        const size_t taken = StunAttributeHeader::kSize + StunAttributeHeader::PaddedLength(header.attributeLength);
        // Compared with what is left before moving on, so position never passes size and the
        // loop's subtraction stays valid.
        if (taken > size - position) {
            return false;
        }
        position += taken;
    }
    return false;
}

// The key enters the HMAC as given: nothing is derived here from user name or realm, so a caller
// with such credentials must pass the finished key. StunMessageReader skips every
// MESSAGE-INTEGRITY after the first, so for its messages the stored value and the offset found
// belong to the same attribute.
bool StunMessage::VerifyIntegrity(std::string_view key) const {
    const auto* integrity = FindAttributeOfClass<StunMessageIntegrityAttribute>(StunAttributeType::kMessageIntegrity);
    size_t offset = 0;
    // A message made for sending has no bytes to verify.
    if (integrity == nullptr || messageBytes_.GetTotalSize() < StunHeader::kSize || !TryFindIntegrityOffset(&offset)) {
        return false;
    }
    const auto& hmac = hmacCalculator_ != nullptr ? hmacCalculator_ : ThreadHmacCalculator();
    uint8_t computed[StunMessageIntegrityAttribute::kSize];
    // Starts the calculation that the next call finishes; no other use of this calculator may come
    // between them.
    hmac->StartHmac(key.data(), key.size());
    StunUtilities::FinishCalculatingMessageIntegrity(hmac, View(messageBytes_).Slice(0, offset), computed);
    // Constant time, so the comparison tells an attacker nothing about how much of a forged value is right.
    return CRYPTO_memcmp(computed, integrity->GetMessageIntegrity().data(), sizeof(computed)) == 0;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
