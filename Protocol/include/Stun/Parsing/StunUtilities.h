#pragma once

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Crypto/Md5Calculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/IIpAddressFactory.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// MESSAGE-INTEGRITY computations and address conversion.
//
// The HMAC-SHA1 of MESSAGE-INTEGRITY (RFC 5389, section 15.4) covers the message up to the attribute,
// with a length field that counts the attribute but nothing behind it. These functions therefore
// take the message as it stands before its MESSAGE-INTEGRITY attribute (header included) and put
// that length in place of the one the bytes carry; whatever follows the attribute on the wire
// (FINGERPRINT, or nothing) does not matter. Keys are used as given, without SASLprep.
class StunUtilities {
public:
    static constexpr size_t kMessageIntegritySize = 20;

    // Installed by the object factory before any address is converted; empty at start-up.
    static std::shared_ptr<network::IIpAddressFactory> ipAddressFactory_;

    // hmac must already be started with the key. Writes 20 bytes to out. The message needs its
    // 20-byte header (a shorter one throws TavrinException).
    static void FinishCalculatingMessageIntegrity(const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
                                                  const std::shared_ptr<const memory::IBuffer>& messageBeforeIntegrity,
                                                  uint8_t* out);
    static void FinishCalculatingMessageIntegrity(const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
                                                  const memory::Buffer2View<const uint8_t*>& messageBeforeIntegrity,
                                                  uint8_t* out);

    // Long-term credentials: keyed with MD5(userName ":" realm ":" password).
    static void CalculateMessageIntegrity(const std::shared_ptr<tavrin::crypto::IHmacCalculator>& hmac,
                                          const std::shared_ptr<const tavrin::crypto::Md5Calculator>& md5,
                                          const std::string& userName, const std::string& realm,
                                          const std::string& password,
                                          const memory::Buffer2View<const uint8_t*>& messageBeforeIntegrity,
                                          uint8_t* out);

    // The network layer's address, through the installed factory (throws TavrinException when none is
    // installed); empty for an unknown family or a text the factory refuses.
    static std::shared_ptr<network::IpAddress> ConvertIpAddress(StunMappedAddressFamilyType family,
                                                                const IpAddressUnion& address);

    // The standard text of the address ("192.0.2.1", "2001:db8::1"); empty for an unknown family.
    static std::string IpAddressToString(StunMappedAddressFamilyType family, const IpAddressUnion& address);
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
