/*
 * Maps a profile type to its predefined protection profile in two steps: the switch picks a
 * candidate, then the set from GetAvailableProfiles must contain it. Supporting another profile
 * therefore takes a change in both places.
 */
#include "Crypto/SrtpProfileTypeToProtectionProfile.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace crypto {

bool SrtpProfileTypeToProtectionProfile::TryConvert(const SrtpProfileType& type,
                                                    std::shared_ptr<const SrtpProtectionProfile>* profile) {
    // Holds the candidate until it has passed the set check, so *profile is untouched on every
    // failure.
    std::shared_ptr<const SrtpProtectionProfile> converted;
    switch (type) {
        case SrtpProfileType::SrtpAes128CmSha1_80:
            converted = kSrtpAes128CmSha1_80;
            break;
        case SrtpProfileType::SrtpAes128CmSha1_32:
            converted = kSrtpAes128CmSha1_32;
            break;
        // Known types that are refused; their own message tells them apart from values that are no
        // profile type at all.
        case SrtpProfileType::SrtpAes128F8Sha1_80:
        case SrtpProfileType::SrtpAes128F8Sha1_32:
        case SrtpProfileType::SrtpNullSha1_80:
        case SrtpProfileType::SrtpNullSha1_32:
            TAVRIN_DEBUG_ASSERT(false, "Don't know how to handle a srtp profile type [" << type << "]");
            return false;
        default:
            TAVRIN_DEBUG_ASSERT(false, "An unexcepted SrtpProfileType appeared [" << type << "]");
            return false;
    }
    // Guards the cases above against the set: a supported type must map into it.
    if (GetAvailableProfiles().count(converted) == 0) {
        TAVRIN_DEBUG_ASSERT(
            false, "Profile [" << *converted << "] needs to be added to collection returned by GetAvailableProfiles()");
        return false;
    }
    *profile = std::move(converted);
    return true;
}

const SrtpProfileTypeToProtectionProfile::ProfileSet& SrtpProfileTypeToProtectionProfile::GetAvailableProfiles() {
    // Shared pointers hash and compare by address, so the lookup finds only these very objects,
    // not another profile with equal contents.
    static const ProfileSet profiles{kSrtpAes128CmSha1_80, kSrtpAes128CmSha1_32};
    return profiles;
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
