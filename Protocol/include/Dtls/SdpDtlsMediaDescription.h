#pragma once

#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// A media section as the DTLS layer reads it. Holds the section weakly: once it is gone the view
// reads as an empty section and drops registrations at once.
class SdpDtlsMediaDescription final : public IDtlsMediaDescription {
public:
    explicit SdpDtlsMediaDescription(const std::shared_ptr<sdp::SdpMedia>& media);

    static bool UsesSecureRtpProfile(const sdp::SdpMedia& media);

    bool TryGetSetupRole(DtlsSetupRole* role) const override;
    size_t GetCryptoAttributeCount() const override;
    bool UsesSecureRtpProfile() const override;
    std::vector<DtlsFingerprint> GetFingerprints() const override;
    std::vector<DtlsFingerprint> GetSessionFingerprints() const override;
    bool TryGetIceUsernameFragment(std::string* usernameFragment) const override;
    void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) override;
    void Print(std::ostream* stream) const override;

private:
    const std::weak_ptr<sdp::SdpMedia> media_;
};

// A whole description as the DTLS layer reads it; holds the description weakly.
class SdpDtlsSessionDescription final : public IDtlsSessionDescription {
public:
    explicit SdpDtlsSessionDescription(const std::shared_ptr<sdp::Sdp>& sdp);

    std::vector<std::shared_ptr<IDtlsMediaDescription>> GetMediaDescriptions() const override;
    std::vector<DtlsFingerprint> GetSessionFingerprints() const override;
    void Print(std::ostream* stream) const override;

private:
    const std::weak_ptr<sdp::Sdp> sdp_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
