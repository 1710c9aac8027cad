#pragma once

#include "Protocol/Crypto/SrtpProfileType.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"

#include <memory>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace crypto {

// The profile of a profile type selected in a DTLS handshake, limited to the profiles the DTLS path
// supports (AES-128 counter mode with 80- and 32-bit tags).
class SrtpProfileTypeToProtectionProfile {
public:
    using ProfileSet = std::unordered_set<std::shared_ptr<const SrtpProtectionProfile>>;

    // The predefined profile of the type when it is supported; false, with a warning, otherwise.
    static bool TryConvert(const SrtpProfileType& type, std::shared_ptr<const SrtpProtectionProfile>* profile);

    // The supported profiles, built once on first use; unordered.
    static const ProfileSet& GetAvailableProfiles();
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
