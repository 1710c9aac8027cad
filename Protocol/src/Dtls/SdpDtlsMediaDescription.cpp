/*
 * Presents parsed SDP objects to the DTLS code as media and session descriptions. Both classes
 * hold weak pointers and lock them on each call, so an SDP that has gone away reads as false, zero
 * or an empty list and not as an error. Attribute lookups share one pattern: FindAttributeLines
 * gives null when there are no such lines, and a dynamic_cast then picks out the values of the
 * expected type.
 */
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// Takes the line holder interface, so the same code serves a media section and the whole SDP.
// Lines whose value is not a fingerprint are skipped, which means the result can be shorter than
// the list of lines.
std::vector<DtlsFingerprint> FingerprintsOf(const sdp::ISdpHasLineValue& holder) {
    std::vector<DtlsFingerprint> fingerprints;
    const auto* lines = holder.FindAttributeLines(sdp::SdpAttributeValueType::kFingerprint);
    if (lines == nullptr) {
        return fingerprints;
    }
    fingerprints.reserve(lines->size());
    for (const auto& line : *lines) {
        const auto* value = dynamic_cast<const sdp::SdpFingerprintAttributeValue*>(line->GetAttributeValue().get());
        if (value != nullptr) {
            fingerprints.push_back({value->GetContent().HashFunction.GetText(), value->GetContent().Fingerprint});
        }
    }
    return fingerprints;
}

// The first line with a value of the right type wins and later ones are not looked at. On false
// the output string is left untouched, which lets the caller try a second holder with the same
// pointer.
bool TryGetUsernameFragment(const sdp::ISdpHasLineValue& holder, std::string* usernameFragment) {
    const auto* lines = holder.FindAttributeLines(sdp::SdpAttributeValueType::kIceUfrag);
    if (lines == nullptr) {
        return false;
    }
    for (const auto& line : *lines) {
        const auto* value =
            dynamic_cast<const sdp::SdpIceUsernameFragmentAttributeValue*>(line->GetAttributeValue().get());
        if (value != nullptr) {
            *usernameFragment = value->GetContent();
            return true;
        }
    }
    return false;
}

}  // namespace

// Keeps only a weak reference, so a description does not extend the life of its media section.
SdpDtlsMediaDescription::SdpDtlsMediaDescription(const std::shared_ptr<sdp::SdpMedia>& media) : media_(media) {}

// Decides by the protocol of the media line alone. A section without a media line counts as not
// secure, and so does a protocol that is not listed here.
bool SdpDtlsMediaDescription::UsesSecureRtpProfile(const sdp::SdpMedia& media) {
    if (!media.GetMediaLineValue()) {
        return false;
    }
    switch (media.GetMediaLineValue()->GetProtocol().GetValue()) {
        case sdp::SdpMediaLineProtocolType::kRtpSavp:
        case sdp::SdpMediaLineProtocolType::kRtpSavpf:
        case sdp::SdpMediaLineProtocolType::kUdpTlsRtpSavp:
        case sdp::SdpMediaLineProtocolType::kUdpTlsRtpSavpf:
        case sdp::SdpMediaLineProtocolType::kDccpTlsRtpSavp:
        case sdp::SdpMediaLineProtocolType::kDccpTlsRtpSavpf:
            return true;
        default:
            return false;
    }
}

// The first setup line with a typed value decides: lines without one are passed over, but a role
// with no case here ends the search with false even if another line follows. *role is written only
// when the result is true.
bool SdpDtlsMediaDescription::TryGetSetupRole(DtlsSetupRole* role) const {
    const auto media = media_.lock();
    // An expired media section and a section without setup lines both become null here and share
    // the exit below.
    const auto* lines = media ? media->FindAttributeLines(sdp::SdpAttributeValueType::kSetup) : nullptr;
    if (lines == nullptr) {
        return false;
    }
    for (const auto& line : *lines) {
        const auto* value = dynamic_cast<const sdp::SdpSetupAttributeValue*>(line->GetAttributeValue().get());
        if (value == nullptr) {
            continue;
        }
        switch (value->GetContent()) {
            case sdp::SdpSetupAttributeRoleType::kActive:
                *role = DtlsSetupRole::kActive;
                return true;
            case sdp::SdpSetupAttributeRoleType::kPassive:
                *role = DtlsSetupRole::kPassive;
                return true;
            case sdp::SdpSetupAttributeRoleType::kActpass:
                *role = DtlsSetupRole::kActpass;
                return true;
            case sdp::SdpSetupAttributeRoleType::kHoldconn:
                *role = DtlsSetupRole::kHoldconn;
                return true;
            default:
                return false;
        }
    }
    return false;
}

// Counts lines without looking at their values, so three crypto lines give 3 whatever they
// contain.
size_t SdpDtlsMediaDescription::GetCryptoAttributeCount() const {
    const auto media = media_.lock();
    const auto* lines = media ? media->FindAttributeLines(sdp::SdpAttributeValueType::kCrypto) : nullptr;
    return lines == nullptr ? 0 : lines->size();
}

bool SdpDtlsMediaDescription::UsesSecureRtpProfile() const {
    const auto media = media_.lock();
    return media && UsesSecureRtpProfile(*media);
}

// Returns the section's own fingerprints only. They are not merged with the session's, so a caller
// that wants a fallback has to ask for both.
std::vector<DtlsFingerprint> SdpDtlsMediaDescription::GetFingerprints() const {
    const auto media = media_.lock();
    return media ? FingerprintsOf(*media) : std::vector<DtlsFingerprint>();
}

// Reaches the session through the section's parent link, which is weak as well; either one being
// gone gives an empty list.
std::vector<DtlsFingerprint> SdpDtlsMediaDescription::GetSessionFingerprints() const {
    const auto media = media_.lock();
    const auto sdp = media ? media->GetParentSdp().lock() : nullptr;
    return sdp ? FingerprintsOf(*sdp) : std::vector<DtlsFingerprint>();
}

// The section is asked before the session because in SDP a media-level ICE username fragment takes
// precedence over a session-level one.
bool SdpDtlsMediaDescription::TryGetIceUsernameFragment(std::string* usernameFragment) const {
    const auto media = media_.lock();
    if (!media) {
        return false;
    }
    if (TryGetUsernameFragment(*media, usernameFragment)) {
        return true;
    }
    const auto sdp = media->GetParentSdp().lock();
    return sdp && TryGetUsernameFragment(*sdp, usernameFragment);
}

// Ownership passes to the media section if it still exists. Otherwise the registration is
// destroyed together with the parameter when this method returns.
void SdpDtlsMediaDescription::AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) {
    if (const auto media = media_.lock()) {
        media->AddDisposableRegistration(std::move(registration));
    }
}

void SdpDtlsMediaDescription::Print(std::ostream* stream) const {
    const auto media = media_.lock();
    *stream << "SdpDtlsMediaDescription[";
    if (media) {
        *stream << "Index=" << media->GetIndexInParentSdp();
    }
    *stream << "]";
}

SdpDtlsSessionDescription::SdpDtlsSessionDescription(const std::shared_ptr<sdp::Sdp>& sdp) : sdp_(sdp) {}

// Builds new wrappers on every call, in the order of the SDP's sections. Two calls give different
// pointers for the same section, so descriptions must not be matched by address.
std::vector<std::shared_ptr<IDtlsMediaDescription>> SdpDtlsSessionDescription::GetMediaDescriptions() const {
    std::vector<std::shared_ptr<IDtlsMediaDescription>> descriptions;
    if (const auto sdp = sdp_.lock()) {
        descriptions.reserve(sdp->GetSdpMedias().size());
        for (const auto& media : sdp->GetSdpMedias()) {
            descriptions.push_back(std::make_shared<SdpDtlsMediaDescription>(media));
        }
    }
    return descriptions;
}

std::vector<DtlsFingerprint> SdpDtlsSessionDescription::GetSessionFingerprints() const {
    const auto sdp = sdp_.lock();
    return sdp ? FingerprintsOf(*sdp) : std::vector<DtlsFingerprint>();
}

// Prints Sections=0 for an expired SDP as well as for one without media sections.
void SdpDtlsSessionDescription::Print(std::ostream* stream) const {
    const auto sdp = sdp_.lock();
    *stream << "SdpDtlsSessionDescription[Sections=" << (sdp ? sdp->GetSdpMedias().size() : 0) << "]";
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
