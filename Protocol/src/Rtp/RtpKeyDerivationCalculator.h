#pragma once

#include "Common/Crypto/ICipher.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/RtpKeyDerivationLabelType.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP key derivation of RFC 3711 section 4.3 with the AES counter-mode PRF of section 4.3.3:
//
//   key_id = label || r          (r = index DIV key_derivation_rate, 48 bits)
//   x      = key_id XOR master_salt
//   key    = AES-CM(master_key, IV = x * 2^16) over zeros, cut to the key's length
//
// DTLS-SRTP fixes the key derivation rate to 0 (RFC 5764 section 4.1.2), so r is always 0: every
// session key is derived once per master key, whatever packet index it will serve.
//
// Keeps no keys; its cipher holds one context, so one calculator derives one key at a time.
class RtpKeyDerivationCalculator {
public:
    RtpKeyDerivationCalculator(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                               std::shared_ptr<tavrin::crypto::ICipher> cipher);

    // The session key, authentication key or salt of the label, in a block cleansed on release. The
    // index (48-bit SRTP or 31-bit SRTCP) does not enter the derivation at rate 0. Throws for a label
    // above 5 and for a master key or salt that does not fit the profile.
    memory::Buffer2 DeriveKey(protocol::crypto::RtpKeyDerivationLabelType label, uint64_t packetIndex,
                              const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& masterKey,
                              const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<tavrin::crypto::ICipher> cipher_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
