/*
 * Serves canned DTLS negotiation inputs for media sections and for the session that lists them. A
 * test writes the public fields directly, and the getters copy out whatever they hold at the time
 * of the call, so a later change shows up in the next call. Nothing is parsed or checked. The
 * session fingerprints of a section and those of the session are separate lists, so a test that
 * needs both to agree must fill both.
 */
#pragma once

#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// A media section with the DTLS attributes a test sets.
class FakeDtlsMediaDescription : public IDtlsMediaDescription {
public:
    bool TryGetSetupRole(DtlsSetupRole* role) const override {
        // An unset role leaves *role untouched, so the caller may read it only after true.
        if (!setupRole) {
            return false;
        }
        *role = *setupRole;
        return true;
    }
    size_t GetCryptoAttributeCount() const override { return cryptoAttributeCount; }
    bool UsesSecureRtpProfile() const override { return secureRtpProfile; }
    std::vector<DtlsFingerprint> GetFingerprints() const override { return fingerprints; }
    std::vector<DtlsFingerprint> GetSessionFingerprints() const override { return sessionFingerprints; }
    bool TryGetIceUsernameFragment(std::string* usernameFragment) const override {
        if (!iceUsernameFragment) {
            return false;
        }
        *usernameFragment = *iceUsernameFragment;
        return true;
    }
    // Takes ownership; a registration lives until the fake goes or the test removes it from the
    // public vector.
    void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) override {
        registrations.push_back(std::move(registration));
    }
    void Print(std::ostream* stream) const override { *stream << "FakeDtlsMediaDescription[]"; }

    std::optional<DtlsSetupRole> setupRole;
    size_t cryptoAttributeCount = 0;
    // Starts true, so a test must clear it to describe a section without the secure profile.
    bool secureRtpProfile = true;
    std::vector<DtlsFingerprint> fingerprints;
    std::vector<DtlsFingerprint> sessionFingerprints;
    std::optional<std::string> iceUsernameFragment;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

class FakeDtlsSessionDescription : public IDtlsSessionDescription {
public:
    // Copies the list but shares the sections, so a test can still change a section that a caller
    // already holds.
    std::vector<std::shared_ptr<IDtlsMediaDescription>> GetMediaDescriptions() const override { return media; }
    std::vector<DtlsFingerprint> GetSessionFingerprints() const override { return sessionFingerprints; }
    void Print(std::ostream* stream) const override { *stream << "FakeDtlsSessionDescription[]"; }

    std::vector<std::shared_ptr<IDtlsMediaDescription>> media;
    std::vector<DtlsFingerprint> sessionFingerprints;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
