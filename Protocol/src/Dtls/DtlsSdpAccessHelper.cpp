/*
 * Decides from a media section whether its keys come from a DTLS handshake or from a crypto
 * attribute.
 */
#include "Dtls/DtlsSdpAccessHelper.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace dtls {

bool DtlsSdpAccessHelper::HasCryptoAttribute(const IDtlsMediaDescription& media) {
    const size_t count = media.GetCryptoAttributeCount();
    TAVRIN_CHECK_FORMAT(count <= 1, "There should be only one crypto attribute, but we found [%zu]", count);
    return count == 1;
}

// The profile is tested first, so for media without a secure profile the crypto attributes are not
// even counted.
bool DtlsSdpAccessHelper::IsDtlsHandshakeExpected(const IDtlsMediaDescription& media) {
    return media.UsesSecureRtpProfile() && !HasCryptoAttribute(media);
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
