/*
 * Pins down the predefined SRTP protection profiles, their printed forms and the two conversions
 * that lead to them. DTLS profile types and SDP suites are separate enumerations with separate
 * converters, and the tests record where they differ: the F8 suite converts from SDP but is
 * refused from DTLS. Both converters report failure through a false return and a logged warning,
 * and leave the caller's output pointer as it was. Expected texts are compared literally, so a
 * change to a stream operator shows up here.
 */
#include "Crypto/SrtpProfileTypeConverter.h"
#include "Crypto/SrtpProfileTypeToProtectionProfile.h"
#include "Protocol/Crypto/SrtpProfileType.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace crypto {
namespace {

// Formats a value through its stream operator, so the tests exercise the same text that ends up in
// log messages. It works for the profile objects as well as for the enumerations.
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

TEST(SrtpProtectionProfileTest, PredefinedProfilesHoldTheirParameters) {
    struct Case {
        std::shared_ptr<const SrtpProtectionProfile> profile;
        CipherType cipher;
        uint16_t keyLength;
        uint16_t saltLength;
        uint16_t tagLength;
    };
    // Lengths are in bytes: a tag of 10 is the 80-bit tag in the profile's name and a tag of 4 is
    // the 32-bit one. The null cipher needs neither key nor salt but still authenticates, so its
    // tag lengths are not zero.
    const Case cases[] = {
        {kSrtpAes128CmSha1_80, CipherType::AesCounterMode, 16, 14, 10},
        {kSrtpAes128CmSha1_32, CipherType::AesCounterMode, 16, 14, 4},
        {kSrtpAes128F8Sha1_80, CipherType::AesF8Mode, 16, 14, 10},
        {kSrtpNullSha1_80, CipherType::NullCipher, 0, 0, 10},
        {kSrtpNullSha1_32, CipherType::NullCipher, 0, 0, 4},
    };
    for (const Case& c : cases) {
        // Labels failures with the profile's own printed form, since the rows carry no name.
        SCOPED_TRACE(Printed(*c.profile));
        EXPECT_EQ(c.cipher, c.profile->Cipher);
        EXPECT_EQ(c.keyLength, c.profile->CipherKeyLength);
        EXPECT_EQ(c.saltLength, c.profile->CipherSaltLength);
        // This value and the authentication settings below, apart from the RTP tag length, are the
        // same for all rows and so are written as literals.
        EXPECT_EQ(31, c.profile->MaximumLifeTimeShiftAmount);
        EXPECT_EQ(AuthenticationFunctionType::HmacSha1, c.profile->AuthenticationFunction);
        EXPECT_EQ(20, c.profile->AuthenticationKeyLength);
        EXPECT_EQ(c.tagLength, c.profile->AuthenticationTagLength);
        // The RTCP tag stays at 10 bytes even for the profiles whose RTP tag is shortened to 4.
        // Deriving one from the other would break the _32 rows.
        EXPECT_EQ(10, c.profile->RtcpAuthenticationTagLength);
    }
}

TEST(SrtpProtectionProfileTest, PrintsEveryField) {
    // The whole string is compared, including labels, order and separators. The second profile
    // differs in cipher, key, salt and tag, so a field printed from the wrong member would not
    // pass both checks unnoticed.
    EXPECT_EQ(
        "SrtpProtecionProfile[Cipher=AES counter mode, CipherKeyLength=16, CipherSaltLength=14, "
        "MaximumLifeTimeShiftAmount=31, AuthenticationFunction=HMAC SHA1, AuthenticationKeyLength=20, "
        "AuthenticationTagLength=10, RtcpAuthenticationTagLength=10]",
        Printed(*kSrtpAes128CmSha1_80));
    EXPECT_EQ(
        "SrtpProtecionProfile[Cipher=null cipher, CipherKeyLength=0, CipherSaltLength=0, "
        "MaximumLifeTimeShiftAmount=31, AuthenticationFunction=HMAC SHA1, AuthenticationKeyLength=20, "
        "AuthenticationTagLength=4, RtcpAuthenticationTagLength=10]",
        Printed(*kSrtpNullSha1_32));
}

TEST(SrtpProtectionProfileTest, EnumerationsPrintTheirNamesAndUnknownValues) {
    // Each pair holds the actual text first and the expected text second. The cast numbers 7, 1, 9
    // and 3 match no named value and must print a bracketed fallback with the type's qualified
    // name and the number, instead of an empty string or a throw.
    const std::pair<std::string, std::string> cases[] = {
        {Printed(CipherType::AesCounterMode), "AES counter mode"},
        {Printed(CipherType::AesF8Mode), "AES F8 Mode"},
        {Printed(CipherType::NullCipher), "null cipher"},
        {Printed(static_cast<CipherType>(7)), "[Unknown tavrin::crypto::CipherType=7]"},
        {Printed(AuthenticationFunctionType::HmacSha1), "HMAC SHA1"},
        {Printed(static_cast<AuthenticationFunctionType>(1)), "[Unknown tavrin::crypto::AuthenticationFunctionType=1]"},
        {Printed(SrtpProfileType::SrtpAes128CmSha1_80), "SRTP_AES128_CM_SHA1_80"},
        {Printed(SrtpProfileType::SrtpAes128CmSha1_32), "SRTP_AES128_CM_SHA1_32"},
        {Printed(SrtpProfileType::SrtpAes128F8Sha1_80), "SRTP_AES128_F8_SHA1_80"},
        {Printed(SrtpProfileType::SrtpAes128F8Sha1_32), "SRTP_AES128_F8_SHA1_32"},
        {Printed(SrtpProfileType::SrtpNullSha1_80), "SRTP_NULL_SHA1_80"},
        {Printed(SrtpProfileType::SrtpNullSha1_32), "SRTP_NULL_SHA1_32"},
        {Printed(static_cast<SrtpProfileType>(9)), "[Unknown tavrin::protocol::dtls::SrtpProfileType=9]"},
        {Printed(sdp::SdpSrtpProfileType::kAesCm128HmacSha1_80), "AES_CM_128_HMAC_SHA1_80"},
        {Printed(sdp::SdpSrtpProfileType::kAesCm128HmacSha1_32), "AES_CM_128_HMAC_SHA1_32"},
        {Printed(sdp::SdpSrtpProfileType::kF8_128HmacSha1_80), "F8_128_HMAC_SHA1_80"},
        {Printed(static_cast<sdp::SdpSrtpProfileType>(3)), "[Unknown tavrin::protocol::sdp::SdpSrtpProfileType=3]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, c.first);
    }
}

TEST(SrtpProtectionProfileTest, DtlsProfileTypesConvertToTheCounterModeProfilesOnly) {
    std::shared_ptr<const SrtpProtectionProfile> profile;
    ASSERT_TRUE(SrtpProfileTypeToProtectionProfile::TryConvert(SrtpProfileType::SrtpAes128CmSha1_80, &profile));
    // Shared pointers compare by address, so the converter has to hand out the predefined object.
    // An equal but separately built profile would fail.
    EXPECT_EQ(kSrtpAes128CmSha1_80, profile);
    ASSERT_TRUE(SrtpProfileTypeToProtectionProfile::TryConvert(SrtpProfileType::SrtpAes128CmSha1_32, &profile));
    EXPECT_EQ(kSrtpAes128CmSha1_32, profile);

    // Refusals leave the result alone and throw nothing.
    struct Refusal {
        SrtpProfileType type;
        std::string message;
    };
    // Two kinds of refusal have different messages. The first four are named types without a
    // supported profile; the last is a number outside the enumeration. Its brackets are doubled
    // because the printed fallback brings its own pair into the message's pair.
    const Refusal refusals[] = {
        {SrtpProfileType::SrtpAes128F8Sha1_80, "Don't know how to handle a srtp profile type [SRTP_AES128_F8_SHA1_80]"},
        {SrtpProfileType::SrtpAes128F8Sha1_32, "Don't know how to handle a srtp profile type [SRTP_AES128_F8_SHA1_32]"},
        {SrtpProfileType::SrtpNullSha1_80, "Don't know how to handle a srtp profile type [SRTP_NULL_SHA1_80]"},
        {SrtpProfileType::SrtpNullSha1_32, "Don't know how to handle a srtp profile type [SRTP_NULL_SHA1_32]"},
        {static_cast<SrtpProfileType>(9),
         "An unexcepted SrtpProfileType appeared [[Unknown tavrin::protocol::dtls::SrtpProfileType=9]]"},
    };
    for (const Refusal& refusal : refusals) {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        // Starts as a real profile and not as null, so both clearing the output and overwriting it
        // would be noticed.
        std::shared_ptr<const SrtpProtectionProfile> untouched = kSrtpAes128CmSha1_32;
        EXPECT_FALSE(SrtpProfileTypeToProtectionProfile::TryConvert(refusal.type, &untouched));
        EXPECT_EQ(kSrtpAes128CmSha1_32, untouched);
        EXPECT_TRUE(warnings.Contains(refusal.message)) << refusal.message;
    }
}

TEST(SrtpProtectionProfileTest, AvailableProfilesAreTheTwoCounterModeOnesBuiltOnce) {
    const auto& profiles = SrtpProfileTypeToProtectionProfile::GetAvailableProfiles();
    // Compares the addresses returned by two calls: the collection has to be the same object, so a
    // reference kept by a caller stays usable across calls.
    EXPECT_EQ(&profiles, &SrtpProfileTypeToProtectionProfile::GetAvailableProfiles());
    ASSERT_EQ(2u, profiles.size());
    // Looks up by the shared pointer, so the entries must be the predefined objects themselves.
    EXPECT_EQ(1u, profiles.count(kSrtpAes128CmSha1_80));
    EXPECT_EQ(1u, profiles.count(kSrtpAes128CmSha1_32));
    // Has the same type as AuthenticationTagLength because std::max deduces one type for both
    // arguments. The tags are 10 and 4, so the result is 10 in whatever order the collection is
    // walked.
    uint16_t largestTag = 0;
    for (const auto& profile : profiles) {
        EXPECT_EQ(CipherType::AesCounterMode, profile->Cipher);
        largestTag = std::max(largestTag, profile->AuthenticationTagLength);
    }
    EXPECT_EQ(10, largestTag);
}

TEST(SrtpProtectionProfileTest, SdpSuitesConvertWithoutConsultingTheAvailableProfiles) {
    std::shared_ptr<const SrtpProtectionProfile> profile;
    ASSERT_TRUE(
        SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(sdp::SdpSrtpProfileType::kAesCm128HmacSha1_80, &profile));
    EXPECT_EQ(kSrtpAes128CmSha1_80, profile);
    ASSERT_TRUE(
        SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(sdp::SdpSrtpProfileType::kAesCm128HmacSha1_32, &profile));
    EXPECT_EQ(kSrtpAes128CmSha1_32, profile);
    ASSERT_TRUE(
        SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(sdp::SdpSrtpProfileType::kF8_128HmacSha1_80, &profile));
    // This suite is not among the available profiles and its DTLS counterpart is refused, yet the
    // SDP conversion accepts it.
    EXPECT_EQ("AES F8 Mode", Printed(profile->Cipher));

    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    EXPECT_FALSE(
        SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(static_cast<sdp::SdpSrtpProfileType>(3), &profile));
    // The output still holds the F8 profile from the last successful call, which shows that the
    // failed conversion did not touch it.
    EXPECT_EQ(kSrtpAes128F8Sha1_80, profile);
    EXPECT_TRUE(warnings.Contains(
        "An unexcepted SdpSrtpProfileType appeared [[Unknown tavrin::protocol::sdp::SdpSrtpProfileType=3]]"));
}

}  // namespace
}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
