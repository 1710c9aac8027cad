#include "Webrtc/SdpRegistryDtlsAdapters.h"

#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Dtls/StunDtlsIceConnections.h"

namespace tavrin {
namespace webrtc {

SdpRegistry::DtlsAdapters CreateSdpRegistryDtlsAdapters() {
    SdpRegistry::DtlsAdapters adapters;
    adapters.media = [](const std::shared_ptr<protocol::sdp::SdpMedia>& media)
        -> std::shared_ptr<protocol::dtls::IDtlsMediaDescription> {
        return media ? std::make_shared<protocol::dtls::SdpDtlsMediaDescription>(media) : nullptr;
    };
    adapters.iceConnections = [](const std::shared_ptr<protocol::stun::StunConnectionManager>& manager)
        -> std::shared_ptr<protocol::dtls::IDtlsIceConnections> {
        return manager ? std::make_shared<protocol::dtls::StunDtlsIceConnections>(manager) : nullptr;
    };
    return adapters;
}

}  // namespace webrtc
}  // namespace tavrin
