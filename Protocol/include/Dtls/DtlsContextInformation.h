/*
 * Carries the result of a DTLS handshake from IDtlsContextManager::AddContext, which takes the
 * same five values as this constructor, to the handshake-complete listeners and to callers of
 * TryGetDtlsContextInformations. The values are set once in the constructor and only read
 * afterwards, so holders of the shared pointer see the same state. Nothing is checked here:
 * whoever builds a context must have verified the peer first.
 */
#pragma once

#include "Common/Crypto/TlsCertificateManager.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Dtls/DtlsSrtpKeyingMaterial.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// One finished and verified DTLS handshake: its SRTP keying, the local certificate and key it ran with,
// the address pair it ran on and the configured and negotiated SRTP profile names. Immutable.
class DtlsContextInformation : public system::IPrintable {
public:
    // The three pointers are shared with the caller, while the profile list and name are moved out
    // of the caller's variables, which should not be read afterwards. addressPair must not be
    // null, because Print dereferences it without a test.
    DtlsContextInformation(const std::shared_ptr<const DtlsSrtpKeyingMaterial>& srtpKeyingMaterial,
                           const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                           std::vector<std::string>&& srtpProfiles, std::string&& profile)
        : srtpKeyingMaterial_(srtpKeyingMaterial),
          tlsCertificateManager_(tlsCertificateManager),
          addressPair_(addressPair),
          srtpProfiles_(std::move(srtpProfiles)),
          profile_(std::move(profile)) {}

    // The getters return references into this object; copy the shared pointer if it has to outlive
    // the context.
    const std::shared_ptr<const DtlsSrtpKeyingMaterial>& GetSrtpKeyingMaterial() const { return srtpKeyingMaterial_; }
    const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& GetTlsCertificateManager() const {
        return tlsCertificateManager_;
    }
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& GetAddressPair() const { return addressPair_; }
    const std::vector<std::string>& GetSrtpProfiles() const { return srtpProfiles_; }
    const std::string& GetProfile() const { return profile_; }

    // "DtlsContextInformation[profile=SRTP_AES128_CM_SHA1_80, addressPair=...]": no key material.
    void Print(std::ostream* stream) const override {
        *stream << "DtlsContextInformation[profile=" << profile_ << ", addressPair=" << *addressPair_ << "]";
    }

private:
    const std::shared_ptr<const DtlsSrtpKeyingMaterial> srtpKeyingMaterial_;
    const std::shared_ptr<const tavrin::crypto::TlsCertificateManager> tlsCertificateManager_;
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_;
    const std::vector<std::string> srtpProfiles_;
    const std::string profile_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
