/*
 * Gives the three key operations bodies that fail at once, without reading an argument or writing
 * to an output.
 */
#include "Rtp/NullDtlsContextRetriever.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {

bool NullDtlsContextRetriever::TryGetProtectionProfilesAndCryptoKeys(
    protocol::crypto::CryptoType /*type*/,
    std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* /*candidates*/) const {
    // The function has no return statement and relies on TAVRIN_FAIL throwing. If the macro ever
    // came back, control would run off the end of a bool function, which is undefined behavior.
    TAVRIN_FAIL("NullDtlsContextRetriever::TryGetProtectionProfilesAndCryptoKeys() should never be called");
}

bool NullDtlsContextRetriever::TryGetVerifiedProtectionProfileAndCryptoKey(
    protocol::crypto::CryptoType /*type*/, protocol::crypto::ProtectionProfileAndCryptoKey* /*candidate*/) const {
    TAVRIN_FAIL("NullDtlsContextRetriever::TryGetVerifiedProtectionProfileAndCryptoKey() should never be called");
}

void NullDtlsContextRetriever::SetVerifiedProtectionProfileAndCryptoKey(
    protocol::crypto::CryptoType /*type*/, const protocol::crypto::ProtectionProfileAndCryptoKey& /*candidate*/) {
    TAVRIN_FAIL("NullDtlsContextRetriever::SetVerifiedProtectionProfileAndCryptoKey() should never be called");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
