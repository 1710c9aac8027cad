#pragma once

#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace crypto {

// The profile of an SDP crypto suite. The SDP path does not consult the profiles the DTLS path
// supports: an f8 suite gives the f8 profile, which the key derivation and the cryptographer then
// report as unsupported.
class SrtpProfileTypeConverter {
public:
    // The predefined profile of the suite; false, with a warning, for a value that names no suite.
    static bool TrySdpProfileToSrtpProfile(sdp::SdpSrtpProfileType type,
                                           std::shared_ptr<const SrtpProtectionProfile>* profile);
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
