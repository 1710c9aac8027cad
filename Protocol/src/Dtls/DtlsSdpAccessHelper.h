#pragma once

#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// The questions the DTLS classes ask of media sections.
class DtlsSdpAccessHelper {
public:
    // Whether the section carries SDES keying: one a=crypto line. More than one fails
    // ("There should be only one crypto attribute, but we found [n]").
    static bool HasCryptoAttribute(const IDtlsMediaDescription& media);

    // A secure RTP profile on the m= line and no SDES keying.
    static bool IsDtlsHandshakeExpected(const IDtlsMediaDescription& media);
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
