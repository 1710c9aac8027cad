#include "Protocol/Stun/Parsing/StunUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunAttributeHeader.h"
#include "Protocol/Stun/Parsing/StunHeader.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/address_v6.hpp>

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

// Type, length field and cookie: the length field is replaced, the rest is hashed as it is.
constexpr size_t kLengthFieldOffset = 2;
constexpr size_t kAfterLengthField = 4;
// What MESSAGE-INTEGRITY itself adds to the length that the HMAC covers.
constexpr size_t kIntegrityAttributeSize = StunAttributeHeader::kSize + StunUtilities::kMessageIntegritySize;

// The message type as it stands, then the length of the message up to the end of MESSAGE-INTEGRITY.
void FeedTypeAndLength(tavrin::crypto::IHmacCalculator& hmac, const uint8_t* type, size_t sizeBeforeIntegrity) {
    const size_t length = sizeBeforeIntegrity + kIntegrityAttributeSize - StunHeader::kSize;
    TAVRIN_CHECK(length <= 0xFFFF, "A STUN message of [" << length << "] bytes cannot carry MESSAGE-INTEGRITY");
    uint8_t lengthBytes[2];
    memory::NetworkByteOrder::Write<uint16_t>(lengthBytes, static_cast<uint16_t>(length));
    hmac.UpdateHmac(type, kLengthFieldOffset);
    hmac.UpdateHmac(lengthBytes, sizeof(lengthBytes));
}

}  // namespace

std::shared_ptr<network::IIpAddressFactory> StunUtilities::ipAddressFactory_;

void StunUtilities::FinishCalculatingMessageIntegrity(
    const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
    const std::shared_ptr<const memory::IBuffer>& messageBeforeIntegrity, uint8_t* out) {
    const size_t size = messageBeforeIntegrity->GetSize();
    TAVRIN_CHECK(size >= StunHeader::kSize, "A STUN message of [" << size << "] bytes has no header");
    uint8_t type[kLengthFieldOffset];
    memory::NetworkByteOrder::Write<uint16_t>(type, messageBeforeIntegrity->GetUInt16(0));
    FeedTypeAndLength(*hmac, type, size);
    size_t skip = kAfterLengthField;
    messageBeforeIntegrity->Visit([&](const uint8_t* data, size_t length) {
        const size_t skipped = std::min(skip, length);
        skip -= skipped;
        hmac->UpdateHmac(data + skipped, length - skipped);
    });
    hmac->FinishHmac(out);
}

void StunUtilities::FinishCalculatingMessageIntegrity(const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
                                                      const memory::Buffer2View<const uint8_t*>& messageBeforeIntegrity,
                                                      uint8_t* out) {
    const size_t size = messageBeforeIntegrity.GetSize();
    TAVRIN_CHECK(size >= StunHeader::kSize, "A STUN message of [" << size << "] bytes has no header");
    uint8_t type[kLengthFieldOffset];
    memory::Buffer2ViewAccessor::ReadBytes(messageBeforeIntegrity, type, 0, sizeof(type));
    FeedTypeAndLength(*hmac, type, size);
    memory::BufferUtilities::ForEachPiece(messageBeforeIntegrity.Slice(kAfterLengthField, size - kAfterLengthField),
                                          [&](const uint8_t* data, size_t length) { hmac->UpdateHmac(data, length); });
    hmac->FinishHmac(out);
}

void StunUtilities::CalculateMessageIntegrity(const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
                                              const std::shared_ptr<const tavrin::crypto::Md5Calculator>& md5,
                                              const std::string& userName, const std::string& realm,
                                              const std::string& password,
                                              const memory::Buffer2View<const uint8_t*>& messageBeforeIntegrity,
                                              uint8_t* out) {
    // RFC 5389, section 15.4: key = MD5(username ":" realm ":" SASLprep(password)); used without SASLprep.
    const std::string credentials = userName + ":" + realm + ":" + password;
    unsigned char key[tavrin::crypto::Md5Calculator::kOutputLength];
    md5->CalculateMd5(credentials.data(), credentials.size(), key);
    hmac->StartHmac(reinterpret_cast<const char*>(key), sizeof(key));
    FinishCalculatingMessageIntegrity(hmac, messageBeforeIntegrity, out);
}

std::string StunUtilities::IpAddressToString(StunMappedAddressFamilyType family, const IpAddressUnion& address) {
    switch (family) {
        case StunMappedAddressFamilyType::kIpV4:
            return boost::asio::ip::address_v4(address.ipV4).to_string();
        case StunMappedAddressFamilyType::kIpV6:
            return boost::asio::ip::address_v6(address.ipV6).to_string();
    }
    return {};
}

std::shared_ptr<network::IpAddress> StunUtilities::ConvertIpAddress(StunMappedAddressFamilyType family,
                                                                    const IpAddressUnion& address) {
    TAVRIN_CHECK(ipAddressFactory_ != nullptr, "ConvertIpAddress shouldn't be called without an IpAddressFactory.");
    const std::string text = IpAddressToString(family, address);
    std::shared_ptr<network::IpAddress> result;
    if (text.empty() || !ipAddressFactory_->TryCreateIpAddress(text, &result)) {
        return nullptr;
    }
    return result;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
