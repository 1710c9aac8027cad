#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Crypto/CryptoType.h"
#include "Protocol/Crypto/ProtectionProfileAndCryptoKey.h"

#include <cstddef>
#include <vector>

namespace tavrin {
namespace protocol {
namespace crypto {

// How an SRTP or SRTCP stream reaches the profiles and master keys of its DTLS associations (or of
// its SDP). Called on the thread of the stream's pipeline.
class IDtlsContextRetriever : public system::IPrintable {
public:
    // False for unencrypted media.
    virtual bool IsEnabled() const = 0;
    // Appends one candidate per association; false when none can be given.
    virtual bool TryGetProtectionProfilesAndCryptoKeys(
        CryptoType type, std::vector<ProtectionProfileAndCryptoKey>* candidates) const = 0;
    virtual bool TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType type,
                                                             ProtectionProfileAndCryptoKey* candidate) const = 0;
    // The authentication tag length of the verified candidate's profile, for a reader of every
    // packet: false, *length untouched, when no candidate with a profile is verified. By default
    // read from a copy of the candidate; an implementation that holds it reads it where it lies.
    virtual bool TryGetVerifiedAuthenticationTagLength(CryptoType type, size_t* length) const {
        ProtectionProfileAndCryptoKey verified;
        if (!TryGetVerifiedProtectionProfileAndCryptoKey(type, &verified) || verified.protectionProfile == nullptr) {
            return false;
        }
        *length = verified.protectionProfile->AuthenticationTagLength;
        return true;
    }
    // Records the candidate under which a received packet verified.
    virtual void SetVerifiedProtectionProfileAndCryptoKey(CryptoType type,
                                                          const ProtectionProfileAndCryptoKey& candidate) = 0;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
