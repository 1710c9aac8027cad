/*
 * Builds the SRTP protection profiles as immutable objects shared by pointer, and prints a profile
 * for logs. Each constant goes through MakeProfile, which fixes what the profiles have in common,
 * so an entry names only its cipher, key and salt lengths and RTP tag length. The constants are
 * initialized dynamically, so a static initializer in another translation unit can't count on them
 * being set yet.
 */
#include "Protocol/Crypto/SrtpProtectionProfile.h"

namespace tavrin {
namespace protocol {
namespace crypto {
namespace {

constexpr uint16_t kAesKeyLength = 16;
constexpr uint16_t kAesSaltLength = 14;
constexpr uint16_t kLifeTimeShiftAmount = 31;
constexpr uint16_t kSha1KeyLength = 20;
constexpr uint16_t kLongTagLength = 10;
constexpr uint16_t kShortTagLength = 4;

// The RTCP tag length is no parameter: it is kLongTagLength in every profile. kSrtpAes128CmSha1_32
// therefore has AuthenticationTagLength 4 but RtcpAuthenticationTagLength 10.
std::shared_ptr<const SrtpProtectionProfile> MakeProfile(CipherType cipher, uint16_t keyLength, uint16_t saltLength,
                                                         uint16_t tagLength) {
    return std::make_shared<const SrtpProtectionProfile>(
        SrtpProtectionProfile{cipher, keyLength, saltLength, kLifeTimeShiftAmount, AuthenticationFunctionType::HmacSha1,
                              kSha1KeyLength, tagLength, kLongTagLength});
}

}  // namespace

const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128CmSha1_80 =
    MakeProfile(CipherType::AesCounterMode, kAesKeyLength, kAesSaltLength, kLongTagLength);
const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128CmSha1_32 =
    MakeProfile(CipherType::AesCounterMode, kAesKeyLength, kAesSaltLength, kShortTagLength);
const std::shared_ptr<const SrtpProtectionProfile> kSrtpAes128F8Sha1_80 =
    MakeProfile(CipherType::AesF8Mode, kAesKeyLength, kAesSaltLength, kLongTagLength);
// The null cipher needs no key or salt, so both lengths are 0. The HMAC-SHA1 key length of 20 and
// the tags stay: packets are authenticated but not encrypted.
const std::shared_ptr<const SrtpProtectionProfile> kSrtpNullSha1_80 =
    MakeProfile(CipherType::NullCipher, 0, 0, kLongTagLength);
const std::shared_ptr<const SrtpProtectionProfile> kSrtpNullSha1_32 =
    MakeProfile(CipherType::NullCipher, 0, 0, kShortTagLength);

std::ostream& operator<<(std::ostream& stream, const SrtpProtectionProfile& profile) {
    return stream << "SrtpProtecionProfile[Cipher=" << profile.Cipher << ", CipherKeyLength=" << profile.CipherKeyLength
                  << ", CipherSaltLength=" << profile.CipherSaltLength
                  << ", MaximumLifeTimeShiftAmount=" << profile.MaximumLifeTimeShiftAmount
                  << ", AuthenticationFunction=" << profile.AuthenticationFunction
                  << ", AuthenticationKeyLength=" << profile.AuthenticationKeyLength
                  << ", AuthenticationTagLength=" << profile.AuthenticationTagLength
                  << ", RtcpAuthenticationTagLength=" << profile.RtcpAuthenticationTagLength << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
