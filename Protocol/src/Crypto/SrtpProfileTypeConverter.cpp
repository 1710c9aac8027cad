/*
 * Maps an SDP crypto suite to one of the predefined protection profiles, without checking whether
 * later stages support it.
 */
#include "Crypto/SrtpProfileTypeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace crypto {

bool SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(sdp::SdpSrtpProfileType type,
                                                          std::shared_ptr<const SrtpProtectionProfile>* profile) {
    switch (type) {
        case sdp::SdpSrtpProfileType::kAesCm128HmacSha1_80:
            *profile = kSrtpAes128CmSha1_80;
            return true;
        case sdp::SdpSrtpProfileType::kAesCm128HmacSha1_32:
            *profile = kSrtpAes128CmSha1_32;
            return true;
        // Handed out like the counter mode profiles, although SrtpProfileTypeToProtectionProfile
        // refuses the f8 types.
        case sdp::SdpSrtpProfileType::kF8_128HmacSha1_80:
            *profile = kSrtpAes128F8Sha1_80;
            return true;
    }
    // Reached only by a value outside the cases; *profile keeps what it held.
    TAVRIN_DEBUG_ASSERT(false, "An unexcepted SdpSrtpProfileType appeared [" << type << "]");
    return false;
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
