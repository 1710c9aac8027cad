/*
 * Supplies SRTP keys and profiles from the DTLS contexts of one manager.
 * TryGetProtectionProfilesAndCryptoKeys derives a candidate from each usable context; a caller
 * that has found the right one stores it with SetVerifiedProtectionProfileAndCryptoKey, and the
 * two TryGetVerified methods then answer from that store. There is one slot for the local and one
 * for the remote direction, and they are set independently. Nothing here decides which candidate
 * is right.
 */
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"

#include "Common/System/Checks.h"
#include "Crypto/DtlsKeyRingReader.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The predefined profile of a negotiated RFC 5764 profile identifier.
std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> ProfileOf(uint16_t identifier) {
    // An identifier without a case gives null, which makes the candidate search skip that context.
    switch (identifier) {
        case 0x0001:
            return protocol::crypto::kSrtpAes128CmSha1_80;
        case 0x0002:
            return protocol::crypto::kSrtpAes128CmSha1_32;
        default:
            return nullptr;
    }
}

// Maps a direction to its slot: Local is 0, anything else is 1.
size_t IndexOf(protocol::crypto::CryptoType type) {
    return type == protocol::crypto::CryptoType::Local ? 0 : 1;
}

}  // namespace

DtlsContextRetrieverFromManagers::DtlsContextRetrieverFromManagers(
    std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager)
    : dtlsContextManager_(std::move(dtlsContextManager)) {}

void DtlsContextRetrieverFromManagers::Print(std::ostream* stream) const {
    *stream << "DtlsContextRetrieverFromManagers[verifiedProfilesAndCryptoKeys=";
    const char* separator = "";
    for (const protocol::crypto::CryptoType type :
         {protocol::crypto::CryptoType::Local, protocol::crypto::CryptoType::Remote}) {
        // Prints just the directions whose slot is filled, never the key itself.
        if (verifiedProfilesAndCryptoKeys_[IndexOf(type)]) {
            *stream << separator << type;
            separator = ", ";
        }
    }
    *stream << "]";
}

// Appends to the caller's vector without clearing it. True means that the manager gave its
// contexts, not that a candidate was added: if none of them has usable keys, the vector stays as
// it was.
bool DtlsContextRetrieverFromManagers::TryGetProtectionProfilesAndCryptoKeys(
    protocol::crypto::CryptoType type, std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* candidates) const {
    std::vector<std::shared_ptr<dtls::DtlsContextInformation>> contexts;
    if (!dtlsContextManager_->TryGetDtlsContextInformations(&contexts)) {
        return false;
    }
    for (const auto& context : contexts) {
        const std::shared_ptr<const dtls::DtlsSrtpKeyingMaterial>& material = context->GetSrtpKeyingMaterial();
        std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile =
            material ? ProfileOf(material->GetProfileIdentifier()) : nullptr;
        std::shared_ptr<const protocol::crypto::SrtpCryptoKeyPair> keyPair;
        // The order matters: profile is null whenever material is, so the test stops before
        // material is dereferenced. The profile's key and salt lengths tell the reader how to cut
        // the keying material, and IsServer tells it which side is local.
        if (!profile ||
            !protocol::crypto::DtlsKeyRingReader::TryRead(material->GetKeyingMaterial(), profile->CipherKeyLength,
                                                          profile->CipherSaltLength, material->IsServer(), &keyPair)) {
            TAVRIN_DEBUG_ASSERT(false, "No SRTP keys from DTLS context [" << *context << "]");
            continue;
        }
        protocol::crypto::ProtectionProfileAndCryptoKey candidate;
        candidate.protectionProfile = std::move(profile);
        candidate.cryptoKey =
            type == protocol::crypto::CryptoType::Local ? keyPair->GetLocalKey() : keyPair->GetRemoteKey();
        candidate.addressPair = std::shared_ptr<const system::IPrintable>(context->GetAddressPair());
        candidates->push_back(std::move(candidate));
    }
    return true;
}

bool DtlsContextRetrieverFromManagers::TryGetVerifiedProtectionProfileAndCryptoKey(
    protocol::crypto::CryptoType type, protocol::crypto::ProtectionProfileAndCryptoKey* candidate) const {
    const auto& verified = verifiedProfilesAndCryptoKeys_[IndexOf(type)];
    // On false the caller's candidate is left untouched; on true it gets a copy, which a later Set
    // does not change.
    if (!verified) {
        return false;
    }
    *candidate = *verified;
    return true;
}

bool DtlsContextRetrieverFromManagers::TryGetVerifiedAuthenticationTagLength(protocol::crypto::CryptoType type,
                                                                             size_t* length) const {
    const auto& verified = verifiedProfilesAndCryptoKeys_[IndexOf(type)];
    // A stored candidate may lack a profile, so a filled slot alone is not enough to read the tag
    // length.
    if (!verified || verified->protectionProfile == nullptr) {
        return false;
    }
    *length = verified->protectionProfile->AuthenticationTagLength;
    return true;
}

void DtlsContextRetrieverFromManagers::SetVerifiedProtectionProfileAndCryptoKey(
    protocol::crypto::CryptoType type, const protocol::crypto::ProtectionProfileAndCryptoKey& candidate) {
    // Replaces whatever the slot held, so the latest candidate wins; the other direction is
    // unaffected.
    verifiedProfilesAndCryptoKeys_[IndexOf(type)] = candidate;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
