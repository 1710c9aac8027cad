#pragma once

#include "Protocol/Crypto/AuthenticationFunctionType.h"
#include "Protocol/Crypto/CipherType.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// The parameters of one SRTP session (RFC 3711); lengths in bytes. Everything downstream shares one
// of the predefined profiles below, so a profile is recognised by the address of its object.
struct SrtpProtectionProfile {
    CipherType Cipher;
    // The master key and the session encryption key.
    uint16_t CipherKeyLength;
    // The master salt and the session salt.
    uint16_t CipherSaltLength;
    // Base-2 logarithm of the master key's lifetime as the profile announces it. Keys are not
    // re-derived along it: DTLS-SRTP fixes the key derivation rate to 0 (RFC 5764 section 4.1.2),
    // so every session key is derived once per master key.
    uint16_t MaximumLifeTimeShiftAmount;
    AuthenticationFunctionType AuthenticationFunction;
    // The session authentication keys of SRTP and SRTCP.
    uint16_t AuthenticationKeyLength;
    // The tag appended to SRTP packets, and to SRTCP packets (10 in every profile).
    uint16_t AuthenticationTagLength;
    uint16_t RtcpAuthenticationTagLength;
};

// "SrtpProtecionProfile[Cipher=..., CipherKeyLength=..., ...]": every field, labelled.
std::ostream& operator<<(std::ostream& stream, const SrtpProtectionProfile& profile);

// The predefined profiles, alive from start-up to the end of the process.
extern const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128CmSha1_80;
extern const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128CmSha1_32;
extern const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128F8Sha1_80;
extern const std::shared_ptr<const SrtpProtectionProfile> kSrtpNullSha1_80;
extern const std::shared_ptr<const SrtpProtectionProfile> kSrtpNullSha1_32;

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
