/*
 * Finds the master key that fits a received stream by trial. TrySetKeychain asks the DTLS context
 * retriever for the remote candidates, derives a keychain for each and checks the packet's
 * authentication tag with it. A keychain that passes goes to the provider, and its candidate is
 * reported back to the retriever as verified. Packets that cannot be keyed are counted under one
 * of two drop names, and the result tells the caller whether to go on.
 */
#include "Rtp/RtpKeychainSetter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <chrono>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::CryptoType;
using protocol::crypto::ProtectionProfileAndCryptoKey;

constexpr auto kRtpKeychainSetterRetrieverWarningInterval = std::chrono::seconds(2);
constexpr auto kKeychainWarningInterval = std::chrono::seconds(5);

// Packets of a stream not yet keyed: before any key is known, and those that verify under none of
// the candidate keys. Each keeps its own throttled line.
system::InputDropCounter keychainSetterNoKeysDrops("srtp-no-keys");
system::InputDropCounter keychainSetterUnverifiedDrops("srtp-first-packet-unverified");

// "<header> and buffer with size [<n>]"
struct PacketText {
    const RtpHeaderAndFullBuffer& packet;
};

std::ostream& operator<<(std::ostream& stream, const PacketText& text) {
    return stream << *text.packet.header << " and buffer with size [" << text.packet.fullBuffer->GetSize() << "]";
}

}  // namespace

RtpKeychainSetter::RtpKeychainSetter(
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const IRtpAuthenticationTagVerifier>& authenticationTagVerifier,
    const std::shared_ptr<RtpKeychainProvider>& rtpKeychainProvider,
    const std::shared_ptr<const RtpKeychainFactory>& rtpKeychainFactory, const std::shared_ptr<logging::Logger>& logger)
    : dtlsContextRetriever_(dtlsContextRetriever),
      authenticationTagVerifier_(authenticationTagVerifier),
      rtpKeychainProvider_(rtpKeychainProvider),
      rtpKeychainFactory_(rtpKeychainFactory),
      logger_(logger->Clone()) {}

bool RtpKeychainSetter::TrySetKeychain(const RtpHeaderAndFullBuffer& packet) {
    TAVRIN_CHECK(dtlsContextRetriever_->IsEnabled(),
                 "RtpKeychainSetter::TrySetKeychain shouldn't be called without dtls context retriever enabled");
    std::vector<ProtectionProfileAndCryptoKey> candidates;
    // Kept apart from a failed verification: the keys are not known yet, so a later packet may
    // succeed. This returns false even if a keychain was set earlier.
    if (!dtlsContextRetriever_->TryGetProtectionProfilesAndCryptoKeys(CryptoType::Remote, &candidates)) {
        keychainSetterNoKeysDrops.CountOnly();
        TAVRIN_LOG_THROTTLED(logger_, Warn, kRtpKeychainSetterRetrieverWarningInterval)
            << "Unable to get protection profiles and crypto keys from [" << *dtlsContextRetriever_ << "] for ["
            << PacketText{packet} << "]";
        return false;
    }
    // The loop goes on after a match, so if two candidates authenticate the packet, the later one
    // stays in the provider.
    for (const ProtectionProfileAndCryptoKey& candidate : candidates) {
        // The SRTP keys are derived before the tag can be checked, so an unkeyed stream costs one
        // derivation round per candidate for each packet tried.
        const std::shared_ptr<RtpKeychain> keychain =
            rtpKeychainFactory_->CreateRtpKeychain(candidate.protectionProfile, candidate.cryptoKey, logger_);
        if (!authenticationTagVerifier_->AuthenticateBuffer(packet.header, packet.fullBuffer, keychain)) {
            continue;
        }
        if (isKeychainSet_) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kKeychainWarningInterval)
                << "Rtp Keychain was already set, and we are setting it again for [" << PacketText{packet} << "] with ["
                << *dtlsContextRetriever_ << "]";
        }
        dtlsContextRetriever_->SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, candidate);
        rtpKeychainProvider_->SetRtpKeychain(keychain);
        isKeychainSet_ = true;
    }
    // Also true when this packet matched nothing but an earlier one did. An empty candidate list
    // on an unkeyed stream ends in the drop below.
    if (isKeychainSet_) {
        return true;
    }
    keychainSetterUnverifiedDrops.CountOnly();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kKeychainWarningInterval)
        << "Rtp Keychain was not set for [" << PacketText{packet} << "] with [" << *dtlsContextRetriever_ << "]";
    return false;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
