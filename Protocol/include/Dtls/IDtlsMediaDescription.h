#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/System/IPrintable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// The value of a=setup (RFC 4145).
enum class DtlsSetupRole : uint8_t {
    kActive = 0,
    kPassive = 1,
    kActpass = 2,
    kHoldconn = 3,
};

std::ostream& operator<<(std::ostream& stream, const DtlsSetupRole& role);

// One a=fingerprint line (RFC 8122): the hash-function token and the fingerprint, both as written.
struct DtlsFingerprint {
    std::string hashFunction;
    std::string fingerprint;
};

// What the DTLS layer reads of one media section of a session description, and the registrations the
// section keeps for as long as it lives.
class IDtlsMediaDescription : public system::IPrintable {
public:
    ~IDtlsMediaDescription() override = default;

    // The first a=setup among the section's own lines.
    virtual bool TryGetSetupRole(DtlsSetupRole* role) const = 0;
    // The number of a=crypto lines (SDES keying) of the section.
    virtual size_t GetCryptoAttributeCount() const = 0;
    // Whether the m= protocol is RTP/SAVP, RTP/SAVPF, UDP/TLS/RTP/SAVP, UDP/TLS/RTP/SAVPF,
    // DCCP/TLS/RTP/SAVP or DCCP/TLS/RTP/SAVPF.
    virtual bool UsesSecureRtpProfile() const = 0;
    // The section's own a=fingerprint lines, in order.
    virtual std::vector<DtlsFingerprint> GetFingerprints() const = 0;
    // The session-level a=fingerprint lines of the description the section belongs to.
    virtual std::vector<DtlsFingerprint> GetSessionFingerprints() const = 0;
    // a=ice-ufrag of the section, or of its session when the section has none.
    virtual bool TryGetIceUsernameFragment(std::string* usernameFragment) const = 0;
    // Kept until the section is destroyed.
    virtual void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) = 0;
};

// What the DTLS layer reads of a whole session description.
class IDtlsSessionDescription : public system::IPrintable {
public:
    ~IDtlsSessionDescription() override = default;

    // The media sections in the order of the description.
    virtual std::vector<std::shared_ptr<IDtlsMediaDescription>> GetMediaDescriptions() const = 0;
    virtual std::vector<DtlsFingerprint> GetSessionFingerprints() const = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
