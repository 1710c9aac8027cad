/*
 * Maps SRTP protection profiles to their registered names and streams them, with a numeric form
 * for values that have no name.
 */
#include "Protocol/Dtls/SrtpProfileType.h"

namespace tavrin {
namespace protocol {
namespace dtls {

const char* GetSrtpProfileName(SrtpProfileType profile) {
    switch (profile) {
        case SrtpProfileType::kSrtpAes128CmSha1_80:
            return "SRTP_AES128_CM_SHA1_80";
        case SrtpProfileType::kSrtpAes128CmSha1_32:
            return "SRTP_AES128_CM_SHA1_32";
        case SrtpProfileType::kSrtpAes128F8Sha1_80:
            return "SRTP_AES128_F8_SHA1_80";
        case SrtpProfileType::kSrtpAes128F8Sha1_32:
            return "SRTP_AES128_F8_SHA1_32";
        case SrtpProfileType::kSrtpNullSha1_80:
            return "SRTP_NULL_SHA1_80";
        case SrtpProfileType::kSrtpNullSha1_32:
            return "SRTP_NULL_SHA1_32";
    }
    // Reached by values without a case, since the switch has no default.
    return "Unknown";
}

std::ostream& operator<<(std::ostream& stream, const SrtpProfileType& profile) {
    const char* name = GetSrtpProfileName(profile);
    // Compares the text, not the pointer, so this literal must stay equal to the fallback of
    // GetSrtpProfileName. An unnamed value of 99 prints as "[Unknown
    // tavrin::protocol::dtls::SrtpProfileType=99]".
    if (std::string(name) == "Unknown") {
        return stream << "[Unknown tavrin::protocol::dtls::SrtpProfileType=" << static_cast<uint32_t>(profile) << "]";
    }
    return stream << name;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
