#pragma once

#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunTypes.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The XOR encoding of XOR-MAPPED-ADDRESS, XOR-PEER-ADDRESS and XOR-RELAYED-ADDRESS (RFC 5389, section
// 15.2; the layout is drawn in StunXorMappedAddressAttribute.h).
class StunXorAddressCodec {
public:
    static constexpr size_t kIpV4ValueLength = 8;
    static constexpr size_t kIpV6ValueLength = 20;
    static constexpr size_t kAddressOffset = 4;

    // False without a report for a value shorter than its family needs or longer than it; false with
    // a report (log only) for a family other than 1 or 2, a non-zero first byte included.
    template <typename Value>
    static bool TryRead(const Value& value, const StunTransactionId& transactionId, StunMappedAddress* address) {
        const size_t length = StunAttributeValue::GetLength(value);
        if (length < kIpV4ValueLength) {
            return false;
        }
        const auto port = static_cast<uint16_t>(StunAttributeValue::ReadInteger<uint16_t>(value, 2) ^ kPortMask);
        const auto familyNumber = StunAttributeValue::ReadInteger<uint16_t>(value, 0);
        StunMappedAddressFamilyType family;
        if (!StunMappedAddressFamilyTypeCast::TryCast(familyNumber, &family)) {
            TAVRIN_DROP_DETAIL() << "Unable to cast value [" << familyNumber << "] to StunMappedAddressFamilyType";
            return false;
        }
        address->family = family;
        address->port = port;
        address->address = IpAddressUnion{};
        if (family == StunMappedAddressFamilyType::kIpV4) {
            address->address.ipV4 =
                StunAttributeValue::ReadInteger<uint32_t>(value, kAddressOffset) ^ StunHeader::kMagicCookie;
            return length == kIpV4ValueLength;
        }
        if (length != kIpV6ValueLength) {
            return false;
        }
        StunAttributeValue::Read(value, kAddressOffset, address->address.ipV6.data(), address->address.ipV6.size());
        ApplyIpV6Key(transactionId, &address->address.ipV6);
        return true;
    }

    // Writes port, address and family; returns 8 or 20. A family other than IPv4 and IPv6 throws
    // TavrinException.
    template <typename Destination>
    static size_t Write(const StunMappedAddress& address, const StunTransactionId& transactionId,
                        const Destination& destination, size_t offset) {
        StunAttributeValue::WriteInteger<uint16_t>(destination, offset + 2,
                                                   static_cast<uint16_t>(address.port ^ kPortMask));
        size_t addressLength = 0;
        if (address.family == StunMappedAddressFamilyType::kIpV4) {
            StunAttributeValue::WriteInteger<uint32_t>(destination, offset + kAddressOffset,
                                                       address.address.ipV4 ^ StunHeader::kMagicCookie);
            addressLength = sizeof(uint32_t);
        } else {
            addressLength = IpAddressUnion::GetSize(address.family);
            std::array<uint8_t, 16> encoded = address.address.ipV6;
            ApplyIpV6Key(transactionId, &encoded);
            StunAttributeValue::Write(destination, offset + kAddressOffset, encoded.data(), encoded.size());
        }
        StunAttributeValue::WriteInteger<uint16_t>(destination, offset, static_cast<uint16_t>(address.family));
        return kAddressOffset + addressLength;
    }

private:
    // The top 16 bits of the magic cookie.
    static constexpr uint16_t kPortMask = StunHeader::kMagicCookie >> 16;

    // XOR with the cookie in network order followed by the transaction id.
    static void ApplyIpV6Key(const StunTransactionId& transactionId, std::array<uint8_t, 16>* bytes) {
        static constexpr uint8_t kCookie[] = {0x21, 0x12, 0xA4, 0x42};
        for (size_t i = 0; i < sizeof(kCookie); ++i) {
            (*bytes)[i] ^= kCookie[i];
        }
        for (size_t i = 0; i < transactionId.size(); ++i) {
            (*bytes)[sizeof(kCookie) + i] ^= transactionId[i];
        }
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
