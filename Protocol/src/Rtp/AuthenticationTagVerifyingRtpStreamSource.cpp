/*
 * Stands in the receive path and hands an SRTP payload to the sink once its authentication tag has
 * been verified, or at once if the protection profile has no tag. ApplyFilter looks up the
 * keychain, takes the tag length from its profile, checks the packet's shape and then gives the
 * bytes to the verifier; each refusal returns without calling the sink. AuthenticateBuffer reaches
 * the same verifier directly, with a keychain chosen by the caller.
 */
#include "Rtp/AuthenticationTagVerifyingRtpStreamSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/InputDropCounter.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

constexpr std::chrono::seconds kLineInterval(5);

// These counters are at file scope, so their totals span all instances, whereas dropThrottle_
// belongs to one instance and is shared by its three drop sites.
system::InputDropCounter noKeychainDrops("srtp-no-keys");
system::InputDropCounter badFooterDrops("srtp-bad-footer");
system::InputDropCounter authenticationDrops("srtp-auth-failed-or-replayed");

}  // namespace

AuthenticationTagVerifyingRtpStreamSource::AuthenticationTagVerifyingRtpStreamSource(
    const std::shared_ptr<RtpAuthenticationTagVerifier>& verifier,
    const std::shared_ptr<RtpKeychainProvider>& keychainProvider, const std::shared_ptr<logging::Logger>& logger)
    : verifier_(verifier), keychainProvider_(keychainProvider), logger_(logger), dropThrottle_(kLineInterval) {}

void AuthenticationTagVerifyingRtpStreamSource::ApplyFilter(Flow payload,
                                                            const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kSrtp) {
        sink(payload);
        return;
    }
    RtpKeychain* const keychain = keychainProvider_->TryGetRtpKeychain();
    if (keychain == nullptr) {
        TAVRIN_DROP_INPUT_THROTTLED(logger_, noKeychainDrops, dropThrottle_)
            << "Dropping SRTP packet [" << payload->GetRtpSequenceNumber() << "] of SSRC ["
            << payload->GetPayloadIdentifier() << "]: no keychain is set";
        return;
    }
    keychain->EnsureCalculatorIsInitialized();
    const auto& profile = keychain->GetProtectionProfile();
    // A missing profile also yields length 0, which is why the next test asks for the profile too:
    // a profile without a tag passes, while no profile at all goes on to the drop below.
    const size_t tagLength = profile ? profile->AuthenticationTagLength : 0;
    if (profile && tagLength == 0) {
        sink(payload);
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    // The Buffer2 form is required because the verifier reads the packet through GetBuffer2. With
    // a 10-byte tag, a packet whose footerSize is 4 stops here.
    if (!profile || info.footerSize != tagLength || !payload->HasMediaDataAsBuffer2()) {
        TAVRIN_DROP_INPUT_THROTTLED(logger_, badFooterDrops, dropThrottle_)
            << "Dropping an SRTP packet with a footer of [" << info.footerSize << "] bytes where the tag takes ["
            << tagLength << "]";
        return;
    }
    const memory::Buffer2& data = payload->GetBuffer2();
    if (!verifier_->AuthenticatePacket(payload->GetRtpSequenceNumber(), memory::Buffer2View<const uint8_t*>(data),
                                       *keychain)) {
        TAVRIN_DROP_INPUT_THROTTLED(logger_, authenticationDrops, dropThrottle_)
            << "The authentication tag does not match the calculated authentication tag for packet ["
            << logging::LoggingVerbosityHelper::Verbose << *payload << logging::LoggingVerbosityHelper::Brief << "].";
        return;
    }
    sink(payload);
}

// Uses the caller's keychain instead of asking the provider, and leaves counting or logging a
// failure to others.
bool AuthenticationTagVerifyingRtpStreamSource::AuthenticateBuffer(const std::shared_ptr<const IRtpHeader>& header,
                                                                   const std::shared_ptr<const memory::IBuffer>& buffer,
                                                                   const std::shared_ptr<RtpKeychain>& keychain) const {
    return verifier_->AuthenticateBuffer(header, buffer, keychain);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
