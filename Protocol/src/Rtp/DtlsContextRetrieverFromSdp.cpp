/*
 * Decodes the inline key of an a=crypto line once, at construction, and splits it into cipher key
 * and salt. The resulting key and the protection profile are then handed out unchanged by both
 * query methods, which ignore the requested crypto type and return true. Because the work is done
 * up front, a query neither decodes nor checks anything.
 */
#include "Protocol/Rtp/DtlsContextRetrieverFromSdp.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// GetCryptoKey reads protectionProfile_ while cryptoKey_ is being initialised, so the class has to
// declare protectionProfile_ before cryptoKey_.
DtlsContextRetrieverFromSdp::DtlsContextRetrieverFromSdp(
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile, const std::string& inlineKey,
    const tavrin::crypto::IBase64Codec& base64Codec)
    : protectionProfile_(std::move(protectionProfile)), cryptoKey_(GetCryptoKey(inlineKey, base64Codec)) {}

std::shared_ptr<const protocol::crypto::SrtpCryptoKey> DtlsContextRetrieverFromSdp::GetCryptoKey(
    const std::string& inlineKey, const tavrin::crypto::IBase64Codec& base64Codec) const {
    // Comes first because the following check and both lengths dereference the profile.
    TAVRIN_CHECK(protectionProfile_, "An a=crypto key needs a protection profile");
    TAVRIN_CHECK(protectionProfile_->Cipher == protocol::crypto::CipherType::AesCounterMode,
                 "The a=crypto cipher [" << protectionProfile_->Cipher << "] is not supported");
    memory::Buffer2 decoded;
    base64Codec.Base64Decode(inlineKey, &decoded);
    const size_t keyLength = protectionProfile_->CipherKeyLength;
    const size_t saltLength = protectionProfile_->CipherSaltLength;
    // The size must match exactly, since the split below has no other marker between key and salt.
    // With a 16-byte key and a 14-byte salt, 30 bytes are required: bytes 0 to 15 become the key
    // and 16 to 29 the salt.
    TAVRIN_CHECK(decoded.GetTotalSize() == keyLength + saltLength, "An a=crypto inline key must decode to ["
                                                                       << keyLength + saltLength << "] bytes, not ["
                                                                       << decoded.GetTotalSize() << "]");
    const memory::Buffer2View<const uint8_t*> view(decoded);
    return std::make_shared<const protocol::crypto::SrtpCryptoKey>(memory::Buffer2(view.Slice(0, keyLength)),
                                                                   memory::Buffer2(view.Slice(keyLength, saltLength)));
}

bool DtlsContextRetrieverFromSdp::TryGetProtectionProfilesAndCryptoKeys(
    protocol::crypto::CryptoType /*type*/,
    std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* candidates) const {
    protocol::crypto::ProtectionProfileAndCryptoKey candidate;
    candidate.protectionProfile = protectionProfile_;
    candidate.cryptoKey = cryptoKey_;
    // Appends, so candidates already in the vector are kept.
    candidates->push_back(std::move(candidate));
    return true;
}

bool DtlsContextRetrieverFromSdp::TryGetVerifiedProtectionProfileAndCryptoKey(
    protocol::crypto::CryptoType /*type*/, protocol::crypto::ProtectionProfileAndCryptoKey* candidate) const {
    candidate->protectionProfile = protectionProfile_;
    candidate->cryptoKey = cryptoKey_;
    // Cleared explicitly, since the caller's object may still hold a pair from earlier use.
    candidate->addressPair = boost::none;
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
