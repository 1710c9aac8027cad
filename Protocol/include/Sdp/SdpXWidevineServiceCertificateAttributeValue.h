/*
 * Holds the x-widevine-service-certificate content as a Uri, that is, the place of the certificate
 * and not its bytes. Unlike the playlist value, it does not override the key methods of its base.
 */
#pragma once

#include "Common/System/Uri.h"
#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The service certificate URL of attribute x-widevine-service-certificate.
class SdpXWidevineServiceCertificateAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXWidevineServiceCertificateAttributeValue, system::Uri,
                                                SdpAttributeValueType::kXWidevineServiceCertificate, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // Prints the URL only; nothing is fetched.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXWidevineServiceCertificateAttributeValue[Url=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
